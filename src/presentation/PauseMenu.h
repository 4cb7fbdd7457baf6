#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}  // namespace platform

namespace game {

// The pause panel. Esc, or the window losing the keyboard focus, pauses the
// game: game time stops (routines, tweens, the light cycle, the crowd and
// the physics wait), every sound holds, and `pausePanel` offers Resume,
// Settings, Quit to the start screen and Quit. Esc again resumes (or, with
// the settings open over the panel, closes them first). Pausing takes effect
// from the next frame, so the level goes on exactly where it stood and ends
// as it would have unpaused.
//
// It runs while the game is paused (it is what resumes it). Main thread only.
class PauseMenu : public platform::Component {
public:
    FREEZESHOT_COMPONENT(PauseMenu)

    static constexpr const char* kPauseKey = "Escape";

    void DescribeFields(platform::FieldVisitor& fields) override;
    bool RunsWhilePaused() const override { return true; }
    void Start() override;
    void Update() override;

    // Bound to the panel's buttons.
    void Pause();
    void Resume();
    void OpenSettings();
    // A fresh game scene with its start screen; the level under way is left.
    void QuitToStartScreen();
    void Quit();

    bool IsPaused() const;

    platform::Ref<platform::GameObject> pausePanel;
    // Drawn over the pause panel while open (SettingsPanel).
    platform::Ref<platform::GameObject> settingsPanel;
    // The scene the start screen is in.
    int startScene = 1;
};

}  // namespace game
