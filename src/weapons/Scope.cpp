#include "weapons/Scope.h"

#include <string>

#include "level/GeneralManager.h"
#include "level/LevelState.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "presentation/UIManager.h"
#include "weapons/Boomstick.h"
#include "weapons/Gun.h"

namespace game {

void Scope::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("guns", guns);
    fields.Field("fovUpdate", fovUpdate);
    fields.Field("waitRaycast", waitRaycast);
}

void Scope::Start() {
    _generalManager = GeneralManager::Instance;
    _uiManager = GetScene().FindObjectOfType<UIManager>(true);
    LoadCurrentGuns();
}

void Scope::LateUpdate() {
    // The tutorial level has no GeneralManager: the state comes from
    // whichever level manager runs the scene.
    const LevelState* level = LevelState::Current();
    const bool ended = level != nullptr && level->CurrentState() == GameState::GameEnd;
    if (ended && !_levelEnded) {
        // The end screens come up: the gun in hand is put away and taken out
        // again, so no raised scope (and no spinning barrel) is left over them.
        DeActivate(_currentGun.Get());
        Activate(_currentGun.Get());
    }
    _levelEnded = ended;
    if (level == nullptr || level->CurrentState() != GameState::Play) {
        return;
    }
    if (Gun* gun = CurrentGun()) {
        gun->GunControl(waitRaycast);
    }
}

void Scope::LoadCurrentGuns() {
    const std::string main = GetPrefs().GetString("currentMainGun");
    const std::string secondary = GetPrefs().GetString("currentSecondaryGun");
    bool mainFound = false;
    bool secondaryFound = false;
    for (const auto& ref : guns) {
        const platform::GameObject* object = ref.Get();
        if (object == nullptr) {
            continue;
        }
        if (!mainFound && object->Name() == main) {
            _mainGunTemp = FindGun(*object);
            mainFound = true;
        } else if (!secondaryFound && object->Name() == secondary) {
            _secondaryGunTemp = FindGun(*object);
            secondaryFound = true;
        }
        if (mainFound && secondaryFound) {
            break;
        }
    }
    // A name without an object keeps the previous load's candidate, and is
    // then not reported.
    if (_mainGunTemp.Get() == nullptr) {
        GetLog().Info("Error Loading Main Gun [" + main + "]");
    }
    if (_secondaryGunTemp.Get() == nullptr) {
        GetLog().Info("Error Loading Secondary Gun [" + secondary + "]");
    }
    ChangeGunReferences();
}

void Scope::ChangeGunReferences() {
    DeActivate(_mainGun.Get());
    _mainGun = _mainGunTemp;
    DeActivate(_secondaryGun.Get());
    _secondaryGun = _secondaryGunTemp;
    _currentGun = _mainGun;
    Activate(_currentGun.Get());
    ShowGunInHand();
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->GetGunScopes();
    }
}

void Scope::ShowGunInHand() {
    UIManager* ui = _uiManager.Get();
    const platform::Component* gun = _currentGun.Get();
    if (ui == nullptr || gun == nullptr) {
        return;
    }
    ui->ShowGunInHand(gun->GetGameObject().Name(), _currentGun == _secondaryGun && _secondaryGun != _mainGun);
    if (const auto* launcher = dynamic_cast<const Boomstick*>(gun)) {
        ui->ShowRocketCount(launcher->bulletAmount, launcher->RocketsPerLevel());
    } else {
        ui->HideRocketCount();
    }
}

void Scope::ChangeGun() {
    DeActivate(_currentGun.Get());
    _currentGun = _currentGun == _mainGun ? _secondaryGun : _mainGun;
    Activate(_currentGun.Get());
    ShowGunInHand();
}

void Scope::SecondaryGun() {
    if (_currentGun == _secondaryGun) {
        return;
    }
    DeActivate(_currentGun.Get());
    _currentGun = _secondaryGun;
    Activate(_currentGun.Get());
    ShowGunInHand();
}

void Scope::UpgradeScopeFieldOfView() {
    if (Gun* gun = CurrentGun()) {
        gun->UpdateScopeView(fovUpdate);
    }
}

void Scope::SetMapScopeView(float main, float secondary) {
    Gun* mainGun = MainGun();
    Gun* secondaryGun = SecondaryGunInLoadout();
    if (mainGun == nullptr || secondaryGun == nullptr) {
        GetLog().Info("Error setting gun scopes");
        return;
    }
    mainGun->SetScopeFOV(main);
    secondaryGun->SetScopeFOV(secondary);
}

float Scope::CurrentGunDamage() const {
    Gun* gun = CurrentGun();
    return gun != nullptr ? gun->GunDamage() : 0.0f;
}

Gun* Scope::CurrentGun() const {
    return AsGun(_currentGun.Get());
}

Gun* Scope::MainGun() const {
    return AsGun(_mainGun.Get());
}

Gun* Scope::SecondaryGunInLoadout() const {
    return AsGun(_secondaryGun.Get());
}

void Scope::Activate(platform::Component* gun) {
    if (Gun* contract = AsGun(gun)) {
        contract->ActivateGun();
    }
}

void Scope::DeActivate(platform::Component* gun) {
    if (Gun* contract = AsGun(gun)) {
        contract->DeActivateGun();
    }
}

}  // namespace game
