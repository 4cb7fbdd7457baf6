#pragma once

#include <string>
#include <vector>

#include "platform/prefs/PrefsStore.h"

namespace platform {
class Engine;
class Log;
}  // namespace platform

namespace game {

// The player's own settings, kept in the prefs store beside the progress
// under keys that begin with "settings." (a prefix the progress keys never
// use). A key that is missing reads as its default and is written only when
// the player changes it, so a run that never opens the settings writes
// nothing of them, and a headless run's trace never depends on a save.
// Switches are stored as the ints 0 and 1.
struct PlayerSettings {
    static constexpr const char* kPrefix = "settings.";

    // Master volume over every sound, 0 to 1.
    float volume = 1.0f;
    // Sound effects on or off (off silences them, whatever the volume).
    bool effects = true;
    // A multiplier over the aim control's own drag and mouse sensitivity,
    // with no gun scoped, and the same while one is.
    float aimSensitivity = 1.0f;
    float scopedAimSensitivity = 1.0f;
    static constexpr float kMinAimSensitivity = 0.25f;
    static constexpr float kMaxAimSensitivity = 4.0f;
    // Swaps what moving up does: a finger looks up instead of down, a mouse
    // down instead of up.
    bool invertY = false;
    bool fullscreen = false;
    bool vsync = true;
    bool haptics = true;
    // A marker over each runner that must be shot; off leaves only the
    // runner's own moving to tell it from the crowd.
    bool markTargets = true;

    // Every setting's key with the type it is stored as, for the prefs tool.
    static std::vector<platform::PrefEntry> Defaults();

    // Reads every setting. A stored value of the wrong type or out of its
    // range is replaced in the store by its default, with a warning on `log`
    // naming the key, the value and what it should be.
    static PlayerSettings Load(platform::PrefsStore& prefs, platform::Log& log);
    // Writes one setting (its key, as Defaults() names it) as it is now.
    void Store(platform::PrefsStore& prefs, const std::string& key) const;
    // Hands the sound, haptics and window settings to the engine at once.
    void Apply(platform::Engine& engine) const;

    // Sound effects' gain: the volume, or 0 with effects off.
    float EffectiveVolume() const { return effects ? volume : 0.0f; }
};

}  // namespace game
