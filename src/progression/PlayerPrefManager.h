#pragma once

#include <array>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/prefs/PrefsStore.h"

namespace game {

// The vocabulary of saved progress: writes every missing key's first-run
// value on creation, and offers the counting operations the level, the
// contestants, the guns and the progression screens call. It keeps nothing in
// memory; every operation reads and writes the engine's prefs store at once,
// so any other reader sees the change immediately. Reach it through Instance
// (empty once its scene has gone). Main thread only.
class PlayerPrefManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(PlayerPrefManager)

    // The twelve guns with keys of their own, in the order first run writes them.
    static constexpr std::array<const char*, 12> kGunNames{
        "Classic",    "Classic Russian", "Serial Nightmare", "Serial Killer", "Punisher",  "Headbanger",
        "Little Guy", "Demolisher",      "Wildfire",         "Ray Driver",    "Boomstick", "Hanos Killer"};
    static constexpr int kRankCount = 4;
    static constexpr std::string_view kFirstPlayDateKey = "firstPlayDate";

    static inline platform::Ref<PlayerPrefManager> Instance;

    // "dddd, dd MMMM yyyy" with English names: "Wednesday, 05 March 2025".
    static std::string FormatPlayDate(const std::tm& date);

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;

    // Set in the scene: a practice level (the tutorial), whose shots count in
    // no statistic; the accuracy shown is the player's in real levels.
    bool practice = false;

    // The store held no saved progress when this manager was created: the
    // game's very first launch (the start screen then offers the tutorial).
    bool FirstLaunch() const { return _firstLaunch; }

    void ShotFired();
    void ShotHit();
    void ShotMiss();
    void MistakeMade();
    void NextLevel();
    // "totalKill", then "shotsHit" (a kill is the only way a hit is counted),
    // then "session_kill".
    void Killed();
    void Headshot();
    void GamePlayed();
    // Sets the gun's unlock flag, but only for a name that has keys: a
    // misspelt prize must not invent a new key.
    void UnlockGun(const std::string& gunName);
    void UpdateUnlock();
    // Replaces (does not add to) the gun's prize progress, in percent.
    void UpdateGunProgress(const std::string& gunName, float amount);
    void ResetSessionData();
    void NextRank();

    // Writes the first-run value of every key the store lacks; a key that
    // exists is never touched, so it is safe on every launch.
    void InitializePrefs();

    // The game's key table: every key with its type and first-run value, in
    // the order first run writes them ("firstPlayDate" holds an empty string
    // here; first run writes the day it happens). The prefs tool is given the
    // types, so a hand edit cannot change the type of a key the game reads.
    static std::vector<platform::PrefEntry> FirstRunValues();

private:
    bool _firstLaunch = false;

    void Increment(const std::string& key);
    void UpdateSessionKillCount();
    void UpdateSessionHeadshotCount();
};

}  // namespace game
