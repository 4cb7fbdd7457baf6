#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "presentation/PlayerSettings.h"

namespace platform {
class Text;
}  // namespace platform

namespace game {

// The settings panel, opened from the start screen and from the pause
// panel: master volume, sound effects, aim sensitivity, inverted vertical
// aim, full screen, vsync and haptics. Every change is applied at once (to
// the sound, the window, the haptics and the aim control of the scene) and
// written to the prefs store under its "settings." key. It sits on the
// panel's own object; Open shows it over whatever is open, Close hides it.
// Its texts are filled only while it is open, so a run that never opens it
// traces nothing of it. Main thread only.
class SettingsPanel : public platform::Component {
public:
    FREEZESHOT_COMPONENT(SettingsPanel)

    static constexpr float kVolumeStep = 0.1f;
    static constexpr float kSensitivityStep = 0.25f;

    void DescribeFields(platform::FieldVisitor& fields) override;

    void Open();
    void Close();

    void VolumeDown();
    void VolumeUp();
    void ToggleEffects();
    void SensitivityDown();
    void SensitivityUp();
    void ToggleInvertY();
    void ToggleFullscreen();
    void ToggleVsync();
    void ToggleHaptics();

    const PlayerSettings& Settings() const { return _settings; }

    platform::Ref<platform::Text> volumeText;
    platform::Ref<platform::Text> effectsText;
    platform::Ref<platform::Text> aimSensitivityText;
    platform::Ref<platform::Text> invertYText;
    platform::Ref<platform::Text> fullscreenText;
    platform::Ref<platform::Text> vsyncText;
    platform::Ref<platform::Text> hapticsText;

private:
    // Stores `key`, applies everything and shows the new values.
    void Changed(const std::string& key);
    void Refresh();

    PlayerSettings _settings;
};

}  // namespace game
