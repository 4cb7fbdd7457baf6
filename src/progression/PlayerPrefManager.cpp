#include "progression/PlayerPrefManager.h"

#include <string_view>
#include <variant>

#include "platform/core/Engine.h"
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
    InitializePrefs();
}

void PlayerPrefManager::InitializePrefs() {
    platform::PrefsStore& prefs = GetPrefs();
    const auto ensure = [&prefs](const std::string& key, std::variant<int, float, std::string> value) {
        if (!prefs.HasKey(key)) {
            prefs.Set({key, std::move(value)});
        }
    };
    ensure("tutorial", 0);
    ensure("totalKill", 0);
    ensure("level", 1);
    ensure("coin", 100.0f);
    ensure("session_kill", 0);
    ensure("mistakesMade", 0);
    ensure("shotsFired", 0);
    ensure("shotsHit", 0);
    ensure("shotsMiss", 0);
    ensure("headshot", 0);
    ensure("gamesPlayed", 0);
    if (!prefs.HasKey("firstPlayDate")) {
        // Read the clock only when the key is really written.
        prefs.SetString("firstPlayDate", FormatPlayDate(GetEngine().GetClock().LocalNow()));
    }
    ensure("session_headshot", 0);
    ensure("session_escape_allowance", 3);
    ensure("currentMap", 0);
    ensure("currentMainGun", std::string("Classic"));
    ensure("currentSecondaryGun", std::string("Little Guy"));
    for (const char* gun : kGunNames) {
        ensure(gun, StartsUnlocked(gun) ? 1 : 0);
    }
    ensure("nextGunToUnlock", std::string("Boomstick"));
    ensure("numberOfUnlockedGuns", 0);
    for (const char* gun : kGunNames) {
        ensure(std::string(gun) + "_progress", StartsUnlocked(gun) ? 100.0f : 0.0f);
    }
    ensure("currentRank", 1);
    for (int rank = 1; rank <= kRankCount; ++rank) {
        ensure(RankKey(rank, ""), rank == 1 ? 1 : 0);
    }
    for (int rank = 1; rank <= kRankCount; ++rank) {
        ensure(RankKey(rank, "_progress"), 0.0f);
    }
    for (int rank = 1; rank <= kRankCount; ++rank) {
        ensure(RankKey(rank, "_progress_required"), kRankRequirements[static_cast<size_t>(rank - 1)]);
    }
    for (int rank = 1; rank <= kRankCount; ++rank) {
        ensure(RankKey(rank, "_Name"), std::string(kRankNames[static_cast<size_t>(rank - 1)]));
    }
}

void PlayerPrefManager::Increment(const std::string& key) {
    platform::PrefsStore& prefs = GetPrefs();
    prefs.SetInt(key, prefs.GetInt(key) + 1);
}

void PlayerPrefManager::ShotFired() {
    Increment("shotsFired");
}
void PlayerPrefManager::ShotHit() {
    Increment("shotsHit");
}
void PlayerPrefManager::ShotMiss() {
    Increment("shotsMiss");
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
