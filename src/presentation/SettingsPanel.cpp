/*
 * Keeps a working copy of the player's settings and turns each press into a changed value. Open
 * must run first: it fills the copy from the prefs and the live display, then lays out the rows.
 * The step and toggle methods each alter one field and go through Changed, which stores it, hands
 * the whole copy on to the engine and scene, and redraws the texts with Refresh.
 */
#include "presentation/SettingsPanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"
#include "presentation/TargetMarkers.h"
#include "weapons/MouseLook.h"

namespace game {
namespace {

// A reference with no live widget is skipped, so a text may be left unset in the scene.
void Show(const platform::Ref<platform::Text>& text, const std::string& value) {
    if (platform::Text* widget = text.Get()) {
        widget->SetText(value);
    }
}

const char* OnOff(bool on) {
    return on ? "ON" : "OFF";
}

// One step up or down a scale of `step`s, kept on the scale (no drift from
// repeated float sums) and within [low, high].
float Stepped(float value, float step, int direction, float low, float high) {
    // Works in whole steps, so a value lying between steps first snaps to the nearest one: 1.1 on
    // a 0.25 scale is 4.4 steps, rounds to 4, and one up gives 5, or 1.25.
    const float steps = std::round(value / step) + static_cast<float>(direction);
    // The clamp makes a press at either end harmless: volume 1.0 stepped up comes to 1.1 and
    // returns to 1.0.
    return std::clamp(steps * step, low, high);
}

}  // namespace

void SettingsPanel::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("volumeText", volumeText);
    fields.Field("effectsText", effectsText);
    fields.Field("aimSensitivityText", aimSensitivityText);
    fields.Field("invertYText", invertYText);
    fields.Field("fullscreenText", fullscreenText);
    fields.Field("vsyncText", vsyncText);
    fields.Field("hapticsText", hapticsText);
    fields.Field("scopedAimSensitivityText", scopedAimSensitivityText);
    fields.Field("markTargetsText", markTargetsText);
    fields.Field("card", card);
    fields.Field("hapticsRow", hapticsRow);
    fields.Field("rowsTop", rowsTop);
    fields.Field("rowPitch", rowPitch);
    fields.Field("cardMargin", cardMargin);
}

void SettingsPanel::Open() {
    _settings = PlayerSettings::Load(GetPrefs(), GetLog());
    // F11 and the command line change the window too: show what it is.
    const platform::Engine::DisplayMode& display = GetEngine().Display();
    // Changed applies the whole copy, not just the pressed setting, so without these two lines a
    // volume step would pass on an outdated window state. Only the copy is altered here; nothing
    // is stored.
    _settings.fullscreen = display.fullscreen;
    _settings.vsync = display.vsync;
    GetGameObject().SetActive(true);
    LayOut();
    Refresh();
}

void SettingsPanel::LayOut() {
    // Must come before the stacking below, which leaves out inactive rows.
    if (platform::GameObject* row = hapticsRow.Get()) {
        row->SetActive(GetEngine().GetDevices().rumble);
    }
    platform::GameObject* holder = card.Get();
    if (holder == nullptr) {
        return;
    }
    // A distance measured downward from the card's top, hence the minus sign where it becomes a
    // position.
    float top = rowsTop;
    for (platform::Transform* child : holder->GetTransform().Children()) {
        platform::GameObject& row = child->GetGameObject();
        const std::string& name = row.Name();
        auto* widget = row.GetComponent<platform::Widget>();
        // The length test has to precede the compare: for a name shorter than three characters,
        // size() - 3 would wrap round and compare would throw.
        if (widget == nullptr || !row.ActiveSelf() || name.size() < 3 ||
            name.compare(name.size() - 3, 3, "Row") != 0) {
            continue;
        }
        widget->SetAnchoredPosition({widget->AnchoredPosition().x, -top});
        // Reached only by rows that were placed, so a hidden row leaves no gap.
        top += rowPitch;
    }
    if (auto* widget = holder->GetComponent<platform::Widget>()) {
        // By now top is one pitch past the last row. With the default distances, three rows sit at
        // 100, 156 and 212, top ends at 268, and the card becomes 372 high.
        widget->SetSizeDelta({widget->SizeDelta().x, top + cardMargin});
    }
}

void SettingsPanel::Close() {
    GetGameObject().SetActive(false);
}

void SettingsPanel::VolumeDown() {
    _settings.volume = Stepped(_settings.volume, kVolumeStep, -1, 0.0f, 1.0f);
    Changed("settings.volume");
}

void SettingsPanel::VolumeUp() {
    _settings.volume = Stepped(_settings.volume, kVolumeStep, 1, 0.0f, 1.0f);
    Changed("settings.volume");
}

void SettingsPanel::ToggleEffects() {
    _settings.effects = !_settings.effects;
    Changed("settings.effects");
}

// Takes the field of _settings by reference, because Changed reads the new value from there; a
// copy would leave the setting as it was. Both sensitivities share the same step and limits.
void SettingsPanel::StepSensitivity(float& value, int direction, const char* key) {
    value = Stepped(value, kSensitivityStep, direction, PlayerSettings::kMinAimSensitivity,
                    PlayerSettings::kMaxAimSensitivity);
    Changed(key);
}

void SettingsPanel::SensitivityDown() {
    StepSensitivity(_settings.aimSensitivity, -1, "settings.aimSensitivity");
}

void SettingsPanel::SensitivityUp() {
    StepSensitivity(_settings.aimSensitivity, 1, "settings.aimSensitivity");
}

void SettingsPanel::ScopedSensitivityDown() {
    StepSensitivity(_settings.scopedAimSensitivity, -1, "settings.scopedAimSensitivity");
}

void SettingsPanel::ScopedSensitivityUp() {
    StepSensitivity(_settings.scopedAimSensitivity, 1, "settings.scopedAimSensitivity");
}

void SettingsPanel::ToggleMarkTargets() {
    _settings.markTargets = !_settings.markTargets;
    Changed("settings.markTargets");
}

void SettingsPanel::ToggleInvertY() {
    _settings.invertY = !_settings.invertY;
    Changed("settings.invertY");
}

void SettingsPanel::ToggleFullscreen() {
    _settings.fullscreen = !_settings.fullscreen;
    Changed("settings.fullscreen");
}

void SettingsPanel::ToggleVsync() {
    _settings.vsync = !_settings.vsync;
    Changed("settings.vsync");
}

void SettingsPanel::ToggleHaptics() {
    _settings.haptics = !_settings.haptics;
    Changed("settings.haptics");
}

// The new value must already be in _settings when this is called. The key names the setting to
// store, while the engine and the scene's objects receive the whole record.
void SettingsPanel::Changed(const std::string& key) {
    _settings.Store(GetPrefs(), key);
    _settings.Apply(GetEngine());
    // A scene may have no MouseLook or markers; the change is still stored and applied to the
    // engine.
    if (auto* mouseLook = GetScene().FindObjectOfType<MouseLook>()) {
        mouseLook->ApplyAimSettings(_settings);
    }
    if (auto* markers = GetScene().FindObjectOfType<TargetMarkers>(true)) {
        markers->ApplySettings(_settings);
    }
    Refresh();
}

void SettingsPanel::Refresh() {
    // Rounded, not cut off, so a product falling just short of 70 still reads 70%.
    Show(volumeText, std::to_string(static_cast<int>(std::lround(_settings.volume * 100.0f))) + "%");
    Show(effectsText, OnOff(_settings.effects));
    const auto times = [](float value) {
        char text[16];
        // Two decimals show quarter steps in full, such as 1.25x.
        std::snprintf(text, sizeof text, "%.2fx", static_cast<double>(value));
        return std::string(text);
    };
    Show(aimSensitivityText, times(_settings.aimSensitivity));
    Show(scopedAimSensitivityText, times(_settings.scopedAimSensitivity));
    Show(markTargetsText, OnOff(_settings.markTargets));
    Show(invertYText, OnOff(_settings.invertY));
    Show(fullscreenText, OnOff(_settings.fullscreen));
    Show(vsyncText, OnOff(_settings.vsync));
    Show(hapticsText, OnOff(_settings.haptics));
}

}  // namespace game
