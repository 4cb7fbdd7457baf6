#include "level/LevelManagerBase.h"

#include <string>

#include "contestants/NpcController.h"
#include "contestants/NpcTutorial.h"
#include "level/LevelTrace.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/services/Services.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "weapons/Fire.h"
#include "weapons/MouseLook.h"
#include "weapons/Scope.h"

namespace game {

template <class Npc>
void LevelManagerBase<Npc>::DescribeSharedFields(platform::FieldVisitor& fields) {
    fields.Field("_uiManager", _uiManager);
    fields.Field("allFailChance", allFailChance);
    // Filled at run time; described so dumps and --set can see them.
    fields.Field("_gameState", _gameState, kGameStateNames);
    fields.Field("_lightState", _lightState, kLightStateNames);
    fields.Field("_touchState", _touchState, kTouchStateNames);
    fields.Field("_lightChangeRate", _lightChangeRate);
    fields.Field("_counter", _counter);
    fields.Field("_numOfFailed", _numOfFailed);
    fields.Field("_escapedPlayerAllowance", _escapedPlayerAllowance);
    fields.Field("_minFailChanceCounter", _minFailChanceCounter);
    fields.Field("_maxFailChanceCounter", _maxFailChanceCounter);
    fields.Field("_allFailCounter", _allFailCounter);
    fields.Field("_instantStart", _instantStart);
    fields.Field("_playerEscaped", _playerEscaped);
    fields.Field("numOfAlive", numOfAlive);
}

template <class Npc>
void LevelManagerBase<Npc>::StartServices() {
    if (auto* services = this->GetEngine().template GetSystem<platform::Services>()) {
        services->AdNetwork().Initialize();
    }
    this->GetTime().SetTargetFrameRate(60);
}

template <class Npc>
void LevelManagerBase<Npc>::TakeSceneReferences() {
    _soundManager = SoundManager::Instance.Get();
    const platform::Scene& scene = this->GetScene();
    _scope = scene.FindObjectOfType<Scope>();
    _mouseLook = scene.FindObjectOfType<MouseLook>();
    _fire = scene.FindObjectOfType<Fire>();
}

template <class Npc>
void LevelManagerBase<Npc>::Initialize() {
    // Traced even though the fields start with these values: the trace then
    // shows where the level begins.
    _gameState = GameState::Pause;
    LevelTrace::State(*this, GameStateName(_gameState));
    _lightState = LightState::Red;
    LevelTrace::Light(*this, LightStateName(_lightState));
    _touchState = TouchState::TouchDisabled;
    _counter = 0.0f;
}

template <class Npc>
void LevelManagerBase<Npc>::SetGameState(GameState state) {
    if (state == _gameState) {
        return;
    }
    _gameState = state;
    LevelTrace::State(*this, GameStateName(state));
}

template <class Npc>
void LevelManagerBase<Npc>::SetLightState(LightState light) {
    if (light == _lightState) {
        return;
    }
    _lightState = light;
    LevelTrace::Light(*this, LightStateName(light));
}

template <class Npc>
void LevelManagerBase<Npc>::LightCycleUpdate() {
    if (_gameState != GameState::Play || LightCycleHeld()) {
        return;
    }
    if (_instantStart && _numOfFailed > 0) {
        return;
    }
    if (!_instantStart && _numOfFailed >= 1) {
        _instantStart = true;
        return;
    }
    TickTock();
}

template <class Npc>
void LevelManagerBase<Npc>::TickTock() {
    if (_instantStart) {
        // The failed contestants are gone: whatever was left of the phase,
        // it ends one second from now.
        _instantStart = false;
        _counter = _lightChangeRate - 1.0f;
    }
    if (_counter >= _lightChangeRate) {
        ChangeLight();
        return;
    }
    _counter += this->GetTime().DeltaTime();
}

template <class Npc>
void LevelManagerBase<Npc>::ChangeLight() {
    UIManager* ui = _uiManager.Get();
    if (_lightState == LightState::Red) {
        SetLightState(LightState::Green);
        if (ui != nullptr) {
            ui->OpenGreenLight();
        }
        ControlNpc(true, false);
    } else {
        SetLightState(LightState::Red);
        _allFailCounter += 1;
        if (ui != nullptr) {
            ui->OpenRedLight();
        }
        if (MouseLook* look = _mouseLook.Get()) {
            look->IncreaseSensitivity();
        }
        if (Scope* scope = _scope.Get()) {
            scope->UpgradeScopeFieldOfView();
        }
        const int r = this->GetRandom().Range(0, 101);
        const bool eligible =
            _minFailChanceCounter <= _allFailCounter && _allFailCounter <= _maxFailChanceCounter;
        if (eligible && allFailChance >= static_cast<float>(r)) {
            ControlNpc(false, true);
            if (ui != nullptr) {
                ui->OpenAllFailWarning();
                ui->CloseLightUI();
            }
        } else {
            ControlNpc(false, false);
        }
    }
    _counter = 0.0f;
    _lightChangeRate = static_cast<float>(this->GetRandom().Range(3, 4));
    if (SoundManager* sound = _soundManager.Get()) {
        sound->Play("Light");
        // The chime is the same for both colours; this says which one came.
        sound->Play(this->CurrentLight() == LightState::Green ? "LightGreen" : "LightRed");
    }
    AfterLightChange();
}

template <class Npc>
void LevelManagerBase<Npc>::ControlNpc(bool set, bool allFail) {
    const std::vector<platform::Ref<Npc>> pass = playerList;
    for (const auto& entry : pass) {
        Npc* npc = entry.Get();
        if (npc == nullptr) {
            continue;
        }
        npc->SetRunning(set);
        if (allFail) {
            npc->NpcFailForAll();
        }
    }
}

template <class Npc>
void LevelManagerBase<Npc>::GameOver() {
    SetGameState(GameState::GameEnd);
    if (SoundManager* sound = _soundManager.Get()) {
        sound->StopAll();
    }
}

template <class Npc>
void LevelManagerBase<Npc>::IncrementNumberOfFailed(bool newlyPending) {
    if (UIManager* ui = _uiManager.Get()) {
        ui->OpenKillIndicator();
    }
    if (newlyPending) {
        _numOfFailed += 1;
    }
}

template <class Npc>
void LevelManagerBase<Npc>::KillFailedPlayer() {
    _numOfFailed -= 1;
    numOfAlive -= 1;
    if (numOfAlive <= 0) {
        OnNoneAlive();
    }
    UpdatePlayerCountText();
    if (_numOfFailed <= 0) {
        if (UIManager* ui = _uiManager.Get()) {
            ui->CloseKillIndicator();
        }
    }
}

template <class Npc>
void LevelManagerBase<Npc>::PlayerLeftDecrement() {
    numOfAlive -= 1;
    if (numOfAlive <= 0) {
        OnNoneAlive();
    }
}

template <class Npc>
void LevelManagerBase<Npc>::SetPlayersLeftToFinish(int value) {
    numOfAlive -= value;
    if (numOfAlive <= 0) {
        OnNoneAlive();
    }
}

template <class Npc>
int LevelManagerBase<Npc>::PlayerCount() {
    std::erase_if(playerList, [](const platform::Ref<Npc>& entry) { return !entry; });
    return static_cast<int>(playerList.size());
}

template <class Npc>
void LevelManagerBase<Npc>::UpdatePlayerCountText() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->UpdatePlayerCount(PlayerCount());
    }
}

template <class Npc>
void LevelManagerBase<Npc>::PlayerEscaped() {
    if (_playerEscaped) {
        return;
    }
    _escapedPlayerAllowance -= 1;
    this->GetLog().Info("Escaped player left : " + std::to_string(_escapedPlayerAllowance));
    KillFailedPlayer();
    if (UIManager* ui = _uiManager.Get()) {
        ui->UpdatePlayerEscapeUI(2 - _escapedPlayerAllowance);
    }
    OnEscapeCounted();
}

template <class Npc>
void LevelManagerBase<Npc>::UpdateMouseLookSensitivity() {
    if (MouseLook* look = _mouseLook.Get()) {
        look->IncreaseSensitivity();
    }
}

template class LevelManagerBase<NpcController>;
template class LevelManagerBase<NpcTutorial>;

}  // namespace game
