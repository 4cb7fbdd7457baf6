/*
 * Turns the Escape key, a loss of focus and button calls into pause requests on the engine, and
 * keeps the two panels in step with them. The engine's request flag is the single record of the
 * state; no copy is kept here. Update offers the key to open settings first, then toggles between
 * Resume and Pause.
 */
#include "presentation/PauseMenu.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "presentation/SettingsPanel.h"

namespace game {

void PauseMenu::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("pausePanel", pausePanel);
    fields.Field("settingsPanel", settingsPanel);
    fields.Field("startScene", startScene);
}

void PauseMenu::Start() {
    // A scene loaded while the game is paused (an advertisement's handler
    // may load one, in real time) shows the panel that can resume it.
    if (platform::GameObject* panel = pausePanel.Get()) {
        panel->SetActive(IsPaused());
    }
}

bool PauseMenu::IsPaused() const {
    return GetEngine().PauseRequested();
}

void PauseMenu::Update() {
    const platform::Input* input = GetEngine().GetSystem<platform::Input>();
    if (input == nullptr) {
        return;
    }
    if (input->GetKeyDown(kPauseKey)) {
        SettingsPanel* settings = nullptr;
        // Only an active settings object counts as open; without that test a closed one would take
        // every press, and Escape could neither pause nor resume.
        if (platform::GameObject* object = settingsPanel.Get(); object != nullptr && object->ActiveSelf()) {
            settings = object->GetComponent<SettingsPanel>();
        }
        if (settings != nullptr) {
            settings->Close();
        } else if (IsPaused()) {
            Resume();
        } else {
            Pause();
        }
    }
    // Only a loss pauses: a window that gains the focus waits for the player.
    if (input->FocusLostThisFrame() && !IsPaused()) {
        Pause();
    }
}

void PauseMenu::Pause() {
    GetEngine().RequestPause(true);
    if (platform::GameObject* panel = pausePanel.Get()) {
        panel->SetActive(true);
    }
}

void PauseMenu::Resume() {
    // A button may resume while the settings are open, and they would otherwise stay up over the
    // running game.
    if (platform::GameObject* settings = settingsPanel.Get()) {
        settings->SetActive(false);
    }
    if (platform::GameObject* panel = pausePanel.Get()) {
        panel->SetActive(false);
    }
    GetEngine().RequestPause(false);
}

void PauseMenu::OpenSettings() {
    if (platform::GameObject* object = settingsPanel.Get()) {
        if (auto* settings = object->GetComponent<SettingsPanel>()) {
            settings->Open();
        }
    }
}

void PauseMenu::QuitToStartScreen() {
    // The request is held by the engine, so it is withdrawn before the load; left standing, a
    // PauseMenu starting in the new scene would show its panel.
    Resume();
    GetEngine().Scenes().LoadScene(startScene);
}

void PauseMenu::Quit() {
    GetEngine().RequestQuit();
}

}  // namespace game
