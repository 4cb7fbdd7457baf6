#include "progression/PlayerPrefManager.h"

#include <string_view>
#include <variant>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "progression/NumberText.h"

namespace game {

namespace {

constexpr std::array<const char*, 7> kWeekdays{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
constexpr std::array<const char*, 12> kMonths{"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};

constexpr std::array<const char*, PlayerPrefManager::kRankCount> kRankNames{"THE CIRCLES", "THE TRIANGLES",
                                                                            "THE SQUARES", "THE FRONT MAN"};
constexpr std::array<float, PlayerPrefManager::kRankCount> kRankRequirements{1000.0f, 1000.0f, 1500.0f,
                                                                             1500.0f};

bool StartsUnlocked(std::string_view gun) {
    return gun == "Classic" || gun == "Little Guy";
}

std::string RankKey(int rank, const char* suffix) {
    return "Rank_" + std::to_string(rank) + suffix;
}

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string PlayerPrefManager::FormatPlayDate(const std::tm& date) {
    // Out-of-range fields would index past the name tables; clamp rather
    // than crash on a broken clock.
    const auto weekday = static_cast<size_t>(date.tm_wday >= 0 && date.tm_wday < 7 ? date.tm_wday : 0);
    const auto month = static_cast<size_t>(date.tm_mon >= 0 && date.tm_mon < 12 ? date.tm_mon : 0);
    return std::string(kWeekdays[weekday]) + ", " + TwoDigits(date.tm_mday) + " " + kMonths[month] + " " +
           std::to_string(date.tm_year + 1900);
}

void PlayerPrefManager::Awake() {
    // The newcomer still fills in missing keys: whichever manager survives,
    // every key must exist before anyone reads it.
    if (!Instance) {
        Instance = this;
    } else if (Instance.Get() != this) {
        GetScene().Destroy(this);
    }
    _firstLaunch = !GetPrefs().HasKey("level");
    InitializePrefs();
}

std::vector<platform::PrefEntry> PlayerPrefManager::FirstRunValues() {
    std::vector<platform::PrefEntry> values = {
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
        {std::string(kFirstPlayDateKey), std::string()},
        {"session_headshot", 0},
        {"session_escape_allowance", 3},
        {"currentMap", 0},
        {"currentMainGun", std::string("Classic")},
        {"currentSecondaryGun", std::string("Little Guy")},
    };
    for (const char* gun : kGunNames) {
        values.push_back({gun, StartsUnlocked(gun) ? 1 : 0});
    }
    values.push_back({"nextGunToUnlock", std::string("Boomstick")});
    values.push_back({"numberOfUnlockedGuns", 0});
    for (const char* gun : kGunNames) {
        values.push_back({std::string(gun) + "_progress", StartsUnlocked(gun) ? 100.0f : 0.0f});
    }
    values.push_back({"currentRank", 1});
    for (int rank = 1; rank <= kRankCount; ++rank) {
        values.push_back({RankKey(rank, ""), rank == 1 ? 1 : 0});
    }
    for (int rank = 1; rank <= kRankCount; ++rank) {
        values.push_back({RankKey(rank, "_progress"), 0.0f});
    }
    for (int rank = 1; rank <= kRankCount; ++rank) {
        values.push_back(
            {RankKey(rank, "_progress_required"), kRankRequirements[static_cast<size_t>(rank - 1)]});
    }
    for (int rank = 1; rank <= kRankCount; ++rank) {
        values.push_back({RankKey(rank, "_Name"), std::string(kRankNames[static_cast<size_t>(rank - 1)])});
    }
    return values;
}

void PlayerPrefManager::InitializePrefs() {
    platform::PrefsStore& prefs = GetPrefs();
    for (platform::PrefEntry& entry : FirstRunValues()) {
        if (prefs.HasKey(entry.key)) {
            continue;
        }
        if (entry.key == kFirstPlayDateKey) {
            // Read the clock only when the key is really written.
            entry.value = FormatPlayDate(GetEngine().GetClock().LocalNow());
        }
        prefs.Set(entry);
    }
}

void PlayerPrefManager::Increment(const std::string& key) {
    GetPrefs().IncrementInt(key);
}

void PlayerPrefManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("practice", practice);
}

void PlayerPrefManager::ShotFired() {
    if (!practice) {
        Increment("shotsFired");
    }
}
void PlayerPrefManager::ShotHit() {
    Increment("shotsHit");
}
void PlayerPrefManager::ShotMiss() {
    if (!practice) {
        Increment("shotsMiss");
    }
}
void PlayerPrefManager::MistakeMade() {
    Increment("mistakesMade");
}

void PlayerPrefManager::NextLevel() {
    Increment("level");
    GetLog().Info("Next Level Player Prefs");
}

void PlayerPrefManager::Killed() {
    Increment("totalKill");
    ShotHit();
    UpdateSessionKillCount();
}

void PlayerPrefManager::Headshot() {
    Increment("headshot");
    UpdateSessionHeadshotCount();
}

void PlayerPrefManager::GamePlayed() {
    Increment("gamesPlayed");
}

void PlayerPrefManager::UnlockGun(const std::string& gunName) {
    platform::PrefsStore& prefs = GetPrefs();
    if (!prefs.HasKey(gunName)) {
        GetLog().Info("[" + gunName + "] No such gun available to unlock!");
        return;
    }
    GetLog().Info("Gun Unlocked [" + gunName + "]");
    prefs.SetInt(gunName, 1);
}

void PlayerPrefManager::UpdateUnlock() {
    Increment("numberOfUnlockedGuns");
}

void PlayerPrefManager::UpdateGunProgress(const std::string& gunName, float amount) {
    platform::PrefsStore& prefs = GetPrefs();
    const std::string key = gunName + "_progress";
    prefs.SetFloat(key, amount);
    GetLog().Info(key + " = " + NumberText::Shortest(prefs.GetFloat(key)));
}

void PlayerPrefManager::ResetSessionData() {
    platform::PrefsStore& prefs = GetPrefs();
    prefs.SetInt("session_kill", 0);
    prefs.SetInt("session_headshot", 0);
    prefs.SetInt("session_escape_allowance", 3);
}

void PlayerPrefManager::NextRank() {
    Increment("currentRank");
}

void PlayerPrefManager::UpdateSessionKillCount() {
    Increment("session_kill");
}

void PlayerPrefManager::UpdateSessionHeadshotCount() {
    Increment("session_headshot");
}

}  // namespace game
