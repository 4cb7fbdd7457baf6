#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "presentation/PlayerSettings.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace game {

// The settings panel, opened from the start screen and from the pause
// panel: master volume, sound effects, aim sensitivity unscoped and scoped,
// inverted vertical aim, marked targets, full screen, vsync and haptics.
// A setting that would do nothing on this machine is not shown (haptics
// without a device that rumbles): Open hides its row and stacks the rows
// left from `rowsTop` down, `rowPitch` apart, and fits the card around
// them (`cardMargin` below the last row holds the back control). Every change is applied at once (to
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
    void ScopedSensitivityDown();
    void ScopedSensitivityUp();
    void ToggleInvertY();
    void ToggleFullscreen();
    void ToggleVsync();
    void ToggleHaptics();
    void ToggleMarkTargets();

    const PlayerSettings& Settings() const { return _settings; }

    platform::Ref<platform::Text> volumeText;
    platform::Ref<platform::Text> effectsText;
    platform::Ref<platform::Text> aimSensitivityText;
    platform::Ref<platform::Text> invertYText;
    platform::Ref<platform::Text> fullscreenText;
    platform::Ref<platform::Text> vsyncText;
    platform::Ref<platform::Text> hapticsText;
    platform::Ref<platform::Text> scopedAimSensitivityText;
    platform::Ref<platform::Text> markTargetsText;
    // The card holding the rows (each a child named "...Row"), and the row
    // offered only with a device that rumbles.
    platform::Ref<platform::GameObject> card;
    platform::Ref<platform::GameObject> hapticsRow;
    float rowsTop = 100.0f;
    float rowPitch = 56.0f;
    float cardMargin = 104.0f;

private:
    // Stores `key`, applies everything and shows the new values.
    void Changed(const std::string& key);
    // One step of a sensitivity up or down its scale, kept and applied.
    void StepSensitivity(float& value, int direction, const char* key);
    void Refresh();
    void LayOut();

    PlayerSettings _settings;
};

}  // namespace game
