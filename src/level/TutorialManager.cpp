#include "level/TutorialManager.h"

#include "level/GameManagerTutorial.h"
#include "level/GeneralManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "presentation/UIManager.h"

namespace game {

void TutorialManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("lightChangedToRed", lightChangedToRed);
    fields.Field("_startChecking", _startChecking);
    fields.Field("_opened", _opened);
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
    const LevelState* level = _generalManager.Get();
    if (level == nullptr) {
        return;
    }
    const LightState light = level->CurrentLight();
    if (light == LightState::Green) {
        _startChecking = true;
    } else if (!_startChecking) {
        return;
    }
    if (!_opened) {
        if (light == LightState::Red) {
            _opened = true;
            OpenTutorialUI();
        }
        if (!_opened) {
            return;
        }
    }
    if (light == LightState::Green) {
        CloseTutorialUI();
    }
}

void TutorialManager::OpenTutorialUI() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->OpenMainTutorialUI();
    }
}

void TutorialManager::CloseTutorialUI() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseMainTutorialUI();
    }
}

}  // namespace game
