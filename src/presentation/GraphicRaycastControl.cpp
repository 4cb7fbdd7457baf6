#include "presentation/GraphicRaycastControl.h"

#include "level/GameTypes.h"
#include "level/LevelState.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/UiRaycast.h"
#include "platform/ui/Widget.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "weapons/Scope.h"

namespace game {

void GraphicRaycastControl::DescribeFields(platform::FieldVisitor& fields) {
    // Taken at start-up, never set in the scene; described so dumps show them.
    fields.Field("_tutorialUI", _tutorialUI);
}

void GraphicRaycastControl::Start() {
    _generalManager = LevelState::Current();
    _scope = GetScene().FindObjectOfType<Scope>();
}

void GraphicRaycastControl::Update() {
    LevelState* manager = _generalManager.Get();
    if (manager == nullptr || manager->CurrentState() != GameState::Play ||
        manager->CurrentTouchState() != TouchState::TouchEnabled) {
        return;
    }
    if (!_tutorialUI) {
        if (UIManager* ui = manager->_uiManager.Get()) {
            ui->CloseTutorialUI();
        }
        _tutorialUI = true;
    }
    const platform::Input* input = GetEngine().GetSystem<platform::Input>();
    if (input == nullptr) {
        return;
    }
    // Both may happen in one frame; the release comes last so the flag ends false.
    if (input->GetMouseButtonDown(0)) {
        OnPointerDown();
    }
    if (input->GetMouseButtonUp(0)) {
        OnPointerUp();
    }
}

void GraphicRaycastControl::OnPointerDown() {
    const platform::Input* input = GetEngine().GetSystem<platform::Input>();
    const std::vector<platform::Widget*> hits = platform::UiRaycast(GetScene(), input->MousePosition());
    Scope* scope = _scope.Get();
    // A press over no widget at all leaves the flag as it was (false after
    // any earlier release), so the gun does not act on it.
    if (hits.empty() || scope == nullptr) {
        return;
    }
    scope->waitRaycast = !hits.front()->GetGameObject().CompareTag("SwitchButton");
}

void GraphicRaycastControl::OnPointerUp() {
    if (Scope* scope = _scope.Get()) {
        scope->waitRaycast = false;
    }
    if (SoundManager* sounds = SoundManager::Instance.Get()) {
        sounds->Stop("MachinegunMid");
    }
}

}  // namespace game
