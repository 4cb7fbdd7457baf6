/*
 * Moves the settings between the struct, the prefs store and the engine, using one table that
 * pairs each key with a member and a range. Load starts from the defaults, checks each stored
 * entry against its row and mends the store where a value does not fit. Store writes a single row,
 * and Apply hands values to the engine. A new saved setting needs a member and a row; Defaults,
 * Load and Store then pick it up.
 */
#include "presentation/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Services.h"
#include "progression/NumberText.h"

namespace game {
namespace {

// One setting: a float in [low, high] or a switch (an int, 0 or 1).
struct Setting {
    const char* key;
    // Each row sets exactly one of these two member pointers, and a null `number` is what marks a
    // switch.
    float PlayerSettings::*number;
    bool PlayerSettings::*toggle;
    // Both bounds are inclusive and are checked for floats only; the switch rows' 0 to 1 is not
    // read.
    float low;
    float high;
};

// Built on the first call and then shared; its row order is also the order of Defaults and of
// Load's warnings.
const std::vector<Setting>& Table() {
    static const std::vector<Setting> table = {
        {"settings.volume", &PlayerSettings::volume, nullptr, 0.0f, 1.0f},
        {"settings.effects", nullptr, &PlayerSettings::effects, 0.0f, 1.0f},
        {"settings.aimSensitivity", &PlayerSettings::aimSensitivity, nullptr,
         PlayerSettings::kMinAimSensitivity, PlayerSettings::kMaxAimSensitivity},
        {"settings.scopedAimSensitivity", &PlayerSettings::scopedAimSensitivity, nullptr,
         PlayerSettings::kMinAimSensitivity, PlayerSettings::kMaxAimSensitivity},
        {"settings.invertY", nullptr, &PlayerSettings::invertY, 0.0f, 1.0f},
        {"settings.fullscreen", nullptr, &PlayerSettings::fullscreen, 0.0f, 1.0f},
        {"settings.vsync", nullptr, &PlayerSettings::vsync, 0.0f, 1.0f},
        {"settings.haptics", nullptr, &PlayerSettings::haptics, 0.0f, 1.0f},
        {"settings.markTargets", nullptr, &PlayerSettings::markTargets, 0.0f, 1.0f},
    };
    return table;
}

platform::PrefEntry EntryOf(const Setting& setting, const PlayerSettings& settings) {
    if (setting.number != nullptr) {
        // The dot binds tighter than .*, so this reads the member of `settings` that
        // setting.number points to.
        return {setting.key, settings.*setting.number};
    }
    return {setting.key, settings.*setting.toggle ? 1 : 0};
}

std::string Shown(const platform::PrefEntry& entry) {
    if (const auto* text = std::get_if<std::string>(&entry.value)) {
        return "the string \"" + *text + "\"";
    }
    if (const auto* number = std::get_if<float>(&entry.value)) {
        return "the float " + NumberText::Shortest(*number);
    }
    // std::get throws on any other held type, so this relies on an entry being a string, a float
    // or an int.
    return "the int " + std::to_string(std::get<int>(entry.value));
}

// Why a stored value cannot be taken, or empty when it can (and is then set).
std::string Take(const Setting& setting, const platform::PrefEntry& stored, PlayerSettings& settings) {
    if (setting.number != nullptr) {
        // get_if matches the held type and converts nothing, so a volume stored as the int 1 is
        // refused although 1 is in range.
        const auto* number = std::get_if<float>(&stored.value);
        if (number == nullptr) {
            return "is not a float";
        }
        // NaN makes both comparisons false and would pass as in range without the finite test. For
        // an aim sensitivity, 4.0 is taken and 4.5 is not.
        if (!std::isfinite(*number) || *number < setting.low || *number > setting.high) {
            return "is outside " + NumberText::Shortest(setting.low) + " to " +
                   NumberText::Shortest(setting.high);
        }
        settings.*setting.number = *number;
        return {};
    }
    const auto* flag = std::get_if<int>(&stored.value);
    if (flag == nullptr) {
        return "is not an int";
    }
    if (*flag != 0 && *flag != 1) {
        return "is neither 0 (off) nor 1 (on)";
    }
    settings.*setting.toggle = *flag == 1;
    return {};
}

}  // namespace

std::vector<platform::PrefEntry> PlayerSettings::Defaults() {
    const PlayerSettings defaults;
    std::vector<platform::PrefEntry> entries;
    for (const Setting& setting : Table()) {
        entries.push_back(EntryOf(setting, defaults));
    }
    return entries;
}

PlayerSettings PlayerSettings::Load(platform::PrefsStore& prefs, platform::Log& log) {
    PlayerSettings settings;
    const PlayerSettings defaults;
    // The stored entries with their types (a typed get would hide a wrong type).
    const std::vector<platform::PrefEntry> all = prefs.List();
    for (const Setting& setting : Table()) {
        const auto stored =
            std::find_if(all.begin(), all.end(),
                         [&setting](const platform::PrefEntry& entry) { return entry.key == setting.key; });
        if (stored == all.end()) {
            continue;
        }
        // Take assigns only after its checks pass, so after a problem `settings` still holds the
        // default and only the store needs mending.
        const std::string problem = Take(setting, *stored, settings);
        if (problem.empty()) {
            continue;
        }
        const platform::PrefEntry fallback = EntryOf(setting, defaults);
        log.Warning(std::string("Setting ") + setting.key + ": the stored value, " + Shown(*stored) + ", " +
                    problem + "; it is replaced by its default, " + Shown(fallback));
        prefs.Set(fallback);
    }
    return settings;
}

// A key that matches no row writes nothing. The range is not checked here, so a float outside its
// row's bounds would be replaced at the next Load.
void PlayerSettings::Store(platform::PrefsStore& prefs, const std::string& key) const {
    for (const Setting& setting : Table()) {
        if (key == setting.key) {
            prefs.Set(EntryOf(setting, *this));
        }
    }
}

// Aim sensitivity, invertY and markTargets are not handed over here; code that needs them reads
// the struct.
void PlayerSettings::Apply(platform::Engine& engine) const {
    if (auto* audio = engine.GetSystem<platform::AudioSystem>()) {
        // Effects off arrives as a master volume of 0 while `volume` keeps its value, so 0.7 comes
        // back when they are switched on again.
        audio->SetMasterVolume(EffectiveVolume());
    }
    if (auto* services = engine.GetSystem<platform::Services>()) {
        services->Haptics().SetEnabled(haptics);
    }
    engine.SetDisplay({fullscreen, vsync});
}

}  // namespace game
