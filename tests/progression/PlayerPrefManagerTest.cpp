#include <ctime>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "PrefsFixture.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "progression/PlayerPrefManager.h"

using game::PlayerPrefManager;
using progression_test::Describe;
using progression_test::Snapshot;
using progression_test::Value;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

std::tm Date(int year, int month, int day, int weekday) {
    std::tm date{};
    date.tm_year = year - 1900;
    date.tm_mon = month - 1;
    date.tm_mday = day;
    date.tm_wday = weekday;
    return date;
}

// Every key first run writes, in the order it writes them, with its value.
std::vector<std::pair<std::string, Value>> FirstRunTable() {
    std::vector<std::pair<std::string, Value>> table{
        {"tutorial", 0},
        {"totalKill", 0},
        {"level", 1},
        {"coin", 100.0f},
        {"session_kill", 0},
        {"mistakesMade", 0},
        {"shotsFired", 0},
        {"shotsHit", 0},
        {"shotsMiss", 0},
        {"headshot", 0},
        {"gamesPlayed", 0},
        {"firstPlayDate", std::string("Wednesday, 05 March 2025")},
        {"session_headshot", 0},
        {"session_escape_allowance", 3},
        {"currentMap", 0},
        {"currentMainGun", std::string("Classic")},
        {"currentSecondaryGun", std::string("Little Guy")},
    };
    const std::vector<std::pair<std::string, bool>> guns{
        {"Classic", true},        {"Classic Russian", false}, {"Serial Nightmare", false},
        {"Serial Killer", false}, {"Punisher", false},        {"Headbanger", false},
        {"Little Guy", true},     {"Demolisher", false},      {"Wildfire", false},
        {"Ray Driver", false},    {"Boomstick", false},       {"Hanos Killer", false}};
    for (const auto& [gun, unlocked] : guns) {
        table.emplace_back(gun, unlocked ? 1 : 0);
    }
    table.emplace_back("nextGunToUnlock", std::string("Boomstick"));
    table.emplace_back("numberOfUnlockedGuns", 0);
    for (const auto& [gun, unlocked] : guns) {
        table.emplace_back(gun + "_progress", unlocked ? 100.0f : 0.0f);
    }
    table.emplace_back("currentRank", 1);
    table.insert(table.end(), {{"Rank_1", 1}, {"Rank_2", 0}, {"Rank_3", 0}, {"Rank_4", 0}});
    table.insert(table.end(), {{"Rank_1_progress", 0.0f},
                               {"Rank_2_progress", 0.0f},
                               {"Rank_3_progress", 0.0f},
                               {"Rank_4_progress", 0.0f}});
    table.insert(table.end(), {{"Rank_1_progress_required", 1000.0f},
                               {"Rank_2_progress_required", 1000.0f},
                               {"Rank_3_progress_required", 1500.0f},
                               {"Rank_4_progress_required", 1500.0f}});
    table.insert(table.end(), {{"Rank_1_Name", std::string("THE CIRCLES")},
                               {"Rank_2_Name", std::string("THE TRIANGLES")},
                               {"Rank_3_Name", std::string("THE SQUARES")},
                               {"Rank_4_Name", std::string("THE FRONT MAN")}});
    return table;
}

class PlayerPrefManagerTest : public progression_test::PrefsFixture {
protected:
    PlayerPrefManagerTest() { engine.SetClock(platform::Clock::Fixed(Date(2025, 3, 5, 3))); }

    PlayerPrefManager* Make() {
        return engine.ActiveScene().CreateObject("Prefs")->AddComponent<PlayerPrefManager>();
    }
};

TEST_F(PlayerPrefManagerTest, FreshStoreGetsEveryKeyWithItsTypeAndValueInTableOrder) {
    Make();
    const auto table = FirstRunTable();
    const Snapshot store = Store();
    std::vector<std::string> expectedOrder;
    for (const auto& [key, value] : table) {
        expectedOrder.push_back(key);
        const auto found = store.find(key);
        ASSERT_NE(found, store.end()) << key;
        // Comparing variants checks the stored type as well as the value.
        EXPECT_EQ(found->second, value) << key << ": " << Describe(found->second);
    }
    EXPECT_EQ(store.size(), table.size()) << "no key outside the table";
    EXPECT_EQ(TracedSets(), expectedOrder);
}

TEST_F(PlayerPrefManagerTest, ExistingKeysAreKeptAndOnlyMissingOnesWritten) {
    Make();
    Prefs().SetInt("level", 7);
    Prefs().SetFloat("coin", 12.5f);
    Prefs().SetString("firstPlayDate", "long ago");
    ASSERT_TRUE(Prefs().DeleteKey("Rank_4_Name"));
    const Snapshot before = Store();
    engine.GetTrace().ClearCaptured();

    // A later launch: a new scene's manager runs the pass again.
    engine.ActiveScene().CreateObject("Again")->AddComponent<PlayerPrefManager>()->InitializePrefs();

    const auto changed = Changed(before, Store());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed.at("Rank_4_Name"), Value(std::string("THE FRONT MAN")));
    EXPECT_EQ(Prefs().GetInt("level"), 7);
    EXPECT_EQ(Prefs().GetString("firstPlayDate"), "long ago");
    EXPECT_THAT(TracedSets(), ElementsAre("Rank_4_Name"));
}

TEST(PlayerPrefManagerDate, FormatsWeekdayTwoDigitDayMonthAndYearInEnglish) {
    const std::vector<std::pair<std::tm, std::string>> cases{
        {Date(2025, 3, 5, 3), "Wednesday, 05 March 2025"},
        {Date(1999, 12, 31, 5), "Friday, 31 December 1999"},
        {Date(2024, 1, 1, 1), "Monday, 01 January 2024"},
        {Date(2023, 9, 10, 0), "Sunday, 10 September 2023"},
        {Date(2022, 7, 9, 6), "Saturday, 09 July 2022"},
    };
    for (const auto& [date, text] : cases) {
        EXPECT_EQ(PlayerPrefManager::FormatPlayDate(date), text);
    }
}

struct CountingCase {
    const char* name;
    void (PlayerPrefManager::*operation)();
    std::vector<std::pair<std::string, Value>> changes;
};

TEST_F(PlayerPrefManagerTest, EachCountingOperationChangesExactlyItsKeys) {
    const std::vector<CountingCase> cases{
        {"ShotFired", &PlayerPrefManager::ShotFired, {{"shotsFired", 1}}},
        {"ShotHit", &PlayerPrefManager::ShotHit, {{"shotsHit", 1}}},
        {"ShotMiss", &PlayerPrefManager::ShotMiss, {{"shotsMiss", 1}}},
        {"MistakeMade", &PlayerPrefManager::MistakeMade, {{"mistakesMade", 1}}},
        {"NextLevel", &PlayerPrefManager::NextLevel, {{"level", 2}}},
        {"Killed", &PlayerPrefManager::Killed, {{"totalKill", 1}, {"shotsHit", 1}, {"session_kill", 1}}},
        {"Headshot", &PlayerPrefManager::Headshot, {{"headshot", 1}, {"session_headshot", 1}}},
        {"GamePlayed", &PlayerPrefManager::GamePlayed, {{"gamesPlayed", 1}}},
        {"UpdateUnlock", &PlayerPrefManager::UpdateUnlock, {{"numberOfUnlockedGuns", 1}}},
        {"NextRank", &PlayerPrefManager::NextRank, {{"currentRank", 2}}},
    };
    PlayerPrefManager* manager = Make();
    for (const CountingCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Snapshot before = Store();
        (manager->*c.operation)();
        const auto changed = Changed(before, Store());
        EXPECT_EQ(changed, (std::map<std::string, Value>(c.changes.begin(), c.changes.end())));
        // Undo, so every case starts from first-run values.
        for (const auto& [key, value] : before) {
            Prefs().Set({key, value});
        }
    }
}

TEST_F(PlayerPrefManagerTest, CountersAddToWhatIsStoredAndStartFromZeroWhenAbsent) {
    PlayerPrefManager* manager = Make();
    Prefs().SetInt("totalKill", 41);
    ASSERT_TRUE(Prefs().DeleteKey("session_kill"));
    manager->Killed();
    manager->Killed();
    EXPECT_EQ(Prefs().GetInt("totalKill"), 43);
    EXPECT_EQ(Prefs().GetInt("session_kill"), 2);
    EXPECT_EQ(Prefs().GetInt("shotsHit"), 2);
}

TEST_F(PlayerPrefManagerTest, CountersStopAtTheIntLimitInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    PlayerPrefManager* manager = Make();
    const std::vector<std::string> counters{"shotsFired",
                                            "shotsHit",
                                            "shotsMiss",
                                            "mistakesMade",
                                            "level",
                                            "totalKill",
                                            "session_kill",
                                            "headshot",
                                            "session_headshot",
                                            "gamesPlayed",
                                            "numberOfUnlockedGuns",
                                            "currentRank"};
    for (const std::string& key : counters) {
        Prefs().SetInt(key, kMax - 1);
    }
    for (int round = 0; round < 2; ++round) {
        manager->ShotFired();
        manager->ShotMiss();
        manager->MistakeMade();
        manager->NextLevel();
        manager->Killed();
        manager->Headshot();
        manager->GamePlayed();
        manager->UpdateUnlock();
        manager->NextRank();
    }
    for (const std::string& key : counters) {
        EXPECT_EQ(Prefs().GetInt(key), kMax) << key;
    }
}

TEST_F(PlayerPrefManagerTest, NextLevelLogsAfterStoring) {
    Make()->NextLevel();
    EXPECT_EQ(Prefs().GetInt("level"), 2);
    EXPECT_THAT(InfoLines(), ElementsAre("Next Level Player Prefs"));
}

TEST_F(PlayerPrefManagerTest, ResetSessionDataRestoresTheSessionCounters) {
    PlayerPrefManager* manager = Make();
    Prefs().SetInt("session_kill", 9);
    Prefs().SetInt("session_headshot", 4);
    Prefs().SetInt("session_escape_allowance", 0);
    Prefs().SetInt("totalKill", 9);
    const Snapshot before = Store();
    manager->ResetSessionData();
    EXPECT_EQ(Changed(before, Store()),
              (std::map<std::string, Value>{
                  {"session_kill", 0}, {"session_headshot", 0}, {"session_escape_allowance", 3}}));
}

TEST_F(PlayerPrefManagerTest, UnlockGunSetsOnlyTheFlagOfAKnownGun) {
    struct Case {
        std::string gun;
        bool known;
    };
    const std::vector<Case> cases{{"Wildfire", true}, {"Hanos Killer", true}, {"null", false},
                                  {"Sniper", false},  {"wildfire", false},    {"", false}};
    PlayerPrefManager* manager = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gun);
        engine.GetLog().ClearCaptured();
        const Snapshot before = Store();
        manager->UnlockGun(c.gun);
        const auto changed = Changed(before, Store());
        if (c.known) {
            EXPECT_EQ(changed, (std::map<std::string, Value>{{c.gun, 1}}));
            EXPECT_THAT(InfoLines(), ElementsAre("Gun Unlocked [" + c.gun + "]"));
        } else {
            EXPECT_THAT(changed, IsEmpty());
            EXPECT_THAT(InfoLines(), ElementsAre("[" + c.gun + "] No such gun available to unlock!"));
        }
    }
}

TEST_F(PlayerPrefManagerTest, UpdateGunProgressReplacesTheValueAndLogsItShortest) {
    PlayerPrefManager* manager = Make();
    Prefs().SetFloat("Boomstick_progress", 30.0f);
    manager->UpdateGunProgress("Boomstick", 50.0f);
    EXPECT_EQ(Prefs().GetFloat("Boomstick_progress"), 50.0f);
    manager->UpdateGunProgress("Boomstick", 12.5f);
    EXPECT_EQ(Prefs().GetFloat("Boomstick_progress"), 12.5f);
    EXPECT_THAT(InfoLines(), ElementsAre("Boomstick_progress = 50", "Boomstick_progress = 12.5"));
}

TEST_F(PlayerPrefManagerTest, SecondManagerRemovesItselfButStillFillsMissingKeys) {
    PlayerPrefManager* first = Make();
    ASSERT_TRUE(Prefs().DeleteKey("coin"));
    platform::GameObject* other = engine.ActiveScene().CreateObject("Other");
    PlayerPrefManager* second = other->AddComponent<PlayerPrefManager>();
    EXPECT_EQ(Prefs().GetFloat("coin"), 100.0f);
    EXPECT_TRUE(second->DestroyPending());
    engine.Frame(1.0 / 60);
    EXPECT_EQ(other->GetComponent<PlayerPrefManager>(), nullptr);
    EXPECT_EQ(PlayerPrefManager::Instance.Get(), first);
}

TEST_F(PlayerPrefManagerTest, InstanceEmptiesWithItsObjectAndTheNextManagerTakesOver) {
    PlayerPrefManager* first = Make();
    engine.ActiveScene().Destroy(&first->GetGameObject());
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(PlayerPrefManager::Instance);
    PlayerPrefManager* next = Make();
    EXPECT_EQ(PlayerPrefManager::Instance.Get(), next);
}

}  // namespace
