#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace game {

// The gun shop: two pages, one per slot (main, secondary), each with a card
// per gun. The open page decides the slot. An unlocked gun's card chooses it
// at once ("currentMainGun" or "currentSecondaryGun") and the loadout is
// reloaded; a locked gun shows its locked view and cannot be chosen. Nothing
// is bought.
//
// Each entry of `weapons` is a card with at least three children: child 1
// is the unlocked view, an image whose picture is named after the gun (the
// shop learns the card's gun from it), child 2 the locked view. A child
// named "Chosen", when the card has one, marks the gun chosen for its page's
// slot. Lock views are set only before the first frame: a gun won later
// shows as unlocked at the next scene load. Main thread only.
class ShopManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(ShopManager)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;

    void OpenPrimaryGunPage();
    void OpenSecondaryGunPage();
    void WeaponButtonClick(const std::string& gunName);
    void ConstructShop();
    void CloseBothPages();

    // Set in the scene.
    platform::Ref<platform::Image> pickedGunImage;
    platform::Ref<platform::Text> pickedGunText;
    platform::Ref<platform::GameObject> primaryGunPage;
    platform::Ref<platform::GameObject> secondaryGunPage;
    std::vector<platform::Ref<platform::GameObject>> weapons;

private:
    bool PrimaryPageShown() const;
    // The chosen gun of the open page's slot.
    std::string ChosenGun() const;
    void RefreshChosenGun();
    static std::string CardGun(const platform::GameObject& card);
};

}  // namespace game
