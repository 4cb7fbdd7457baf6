#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

class GeneralManager;
class Gun;
class UIManager;

// The loadout of the level: one main and one secondary gun, and which of the
// two is in hand. Both are loaded by name from saved progress
// ("currentMainGun", "currentSecondaryGun") among the objects of `guns`,
// whose names are the catalogue names. After every frame (LateUpdate, so the
// touch filter has set waitRaycast and the release is still reported) it
// drives the gun in hand while the level is in Play.
//
// Its Start (order 0) runs after GeneralManager's (-100), which loads the map
// the scope values come from. A rifle activated before its own Start has run
// stays shown (its Start hides it only when nothing has activated it yet), so
// the order of the gun objects and the Scope object in the scene is free.
//
// A name that matches no object leaves the slot's candidate from the previous
// load in place (no error logged then); with no candidate ever, the slot
// stays empty and "Error Loading Main Gun [name]" / "Error Loading Secondary
// Gun [name]" is logged. Main thread only.
class Scope : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Scope)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;
    void LateUpdate() override;

    // Loads both guns from saved progress and makes the loadout: both old
    // guns put away, the main gun in hand, the map's scope values applied.
    void LoadCurrentGuns();
    // Swaps the gun in hand (the on-screen switch buttons).
    void ChangeGun();
    // Puts the secondary gun in hand; nothing when it is there already.
    void SecondaryGun();
    // Each red light: nudges the scope of the gun in hand by fovUpdate.
    void UpgradeScopeFieldOfView();
    // Sets both guns' scope fields of view; "Error setting gun scopes" and
    // nothing set when either slot is empty.
    void SetMapScopeView(float main, float secondary);
    // GunDamage() of the gun in hand; 0 with no gun in hand.
    float CurrentGunDamage() const;

    Gun* CurrentGun() const;
    Gun* MainGun() const;
    Gun* SecondaryGunInLoadout() const;
    platform::Component* CurrentGunComponent() const { return _currentGun.Get(); }
    platform::Component* MainGunComponent() const { return _mainGun.Get(); }
    platform::Component* SecondaryGunComponent() const { return _secondaryGun.Get(); }

    // Set in the scene: every gun object, each carrying one Gun component.
    std::vector<platform::Ref<platform::GameObject>> guns;
    float fovUpdate = -2.0f;
    // Written by the touch filter: a press that began outside the gun-switch
    // control is held.
    bool waitRaycast = false;

private:
    void ChangeGunReferences();
    // The in-level screen's gun button and rocket count follow the gun in hand.
    void ShowGunInHand();
    static void Activate(platform::Component* gun);
    static void DeActivate(platform::Component* gun);

    platform::Ref<GeneralManager> _generalManager;
    platform::Ref<UIManager> _uiManager;
    platform::Ref<platform::Component> _currentGun;
    platform::Ref<platform::Component> _mainGun;
    platform::Ref<platform::Component> _secondaryGun;
    platform::Ref<platform::Component> _mainGunTemp;
    platform::Ref<platform::Component> _secondaryGunTemp;
    bool _levelEnded = false;  // GameEnd was seen at the last LateUpdate
};

}  // namespace game
