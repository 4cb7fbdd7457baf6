#include "level/TutorialManager.h"

#include "level/GameManagerTutorial.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "presentation/UIManager.h"
#include "weapons/Gun.h"
#include "weapons/Scope.h"

namespace game {

void TutorialManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("lightChangedToRed", lightChangedToRed);
    fields.Field("_startChecking", _startChecking);
    fields.Field("_opened", _opened);
    fields.Field("_panelUp", _panelUp);
}

void TutorialManager::Start() {
    _generalManager = LevelState::Current();
    _uiManager = GetScene().FindObjectOfType<UIManager>();
    if (GeneralManager* game = GeneralManager::Instance.Get()) {
        game->ManualGameStart();
        return;
    }
    if (GameManagerTutorial* tutorial = GameManagerTutorial::Instance.Get()) {
        if (UIManager* ui = _uiManager.Get()) {
            ui->CloseStartUI();
            ui->OpenInGameUI();
            ui->OpenLightUI();
        }
        tutorial->GameStart();
    }
}

void TutorialManager::Update() {
    if (_panelUp) {
        // Esc resumed the game over the panel: it goes with the pause.
        if (!GetEngine().PauseRequested()) {
            Continue();
        }
        return;
    }
    if (_opened || GetEngine().Paused()) {
        return;
    }
    const LevelState* level = _generalManager.Get();
    if (level == nullptr || level->CurrentState() != GameState::Play) {
        return;
    }
    const LightState light = level->CurrentLight();
    if (light == LightState::Green) {
        _startChecking = true;
    } else if (_startChecking && light == LightState::Red) {
        _opened = true;
        OpenTutorialUI();
    }
}

void TutorialManager::Continue() {
    if (!_panelUp) {
        return;
    }
    _panelUp = false;
    CloseTutorialUI();
    PutAwayRaisedGun();
    GetEngine().RequestPause(false);
}

void TutorialManager::OpenTutorialUI() {
    _panelUp = true;
    if (UIManager* ui = _uiManager.Get()) {
        ui->OpenMainTutorialUI();
    }
    GetEngine().RequestPause(true);
}

void TutorialManager::CloseTutorialUI() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseMainTutorialUI();
    }
}

void TutorialManager::PutAwayRaisedGun() {
    const Scope* scope = GetScene().FindObjectOfType<Scope>();
    if (Gun* gun = scope != nullptr ? scope->CurrentGun() : nullptr) {
        gun->DeActivateGun();
        gun->ActivateGun();
    }
}

}  // namespace game
