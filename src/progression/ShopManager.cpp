/*
 * Shows the gun cards and stores the player's choice for the slot of the open page. The
 * preferences hold the state: a gun's own key says whether it is unlocked, and one key per slot
 * names the chosen gun. ConstructShop sets the lock views, while RefreshChosenGun redraws the
 * large picture, the name and the card marks from the store after each page change or choice.
 * PrimaryPageShown picks the slot for both reading and writing, so a page must be switched before
 * anything is refreshed.
 */
#include "progression/ShopManager.h"

#include <algorithm>
#include <cctype>

#include "level/GeneralManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/GunImageDataBank.h"

namespace game {

namespace {

constexpr int kUnlockedView = 1;
constexpr int kLockedView = 2;

platform::GameObject* Child(const platform::GameObject& card, int index) {
    platform::Transform* child = card.GetTransform().GetChild(index);
    // A child that is not found becomes a null object, which SetActive passes over and CardGun
    // answers with an empty name.
    return child != nullptr ? &child->GetGameObject() : nullptr;
}

void SetActive(platform::GameObject* object, bool active) {
    if (object != nullptr) {
        object->SetActive(active);
    }
}

std::string Upper(std::string text) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char can hold. The change is made byte by byte.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

void ShopManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("pickedGunImage", pickedGunImage);
    fields.Field("pickedGunText", pickedGunText);
    fields.Field("primaryGunPage", primaryGunPage);
    fields.Field("secondaryGunPage", secondaryGunPage);
    fields.Field("weapons", weapons);
}

void ShopManager::Start() {
    // ConstructShop refreshes for whichever page the scene left open. Closing both pages
    // afterwards makes sure that OpenPrimaryGunPage does not return early, so its own refresh
    // settles the display on the main gun.
    ConstructShop();
    CloseBothPages();
    OpenPrimaryGunPage();
}

// An empty answer means that the card has no child 1, no image on it or no picture in the image.
// ConstructShop warns about such a card and RefreshChosenGun never marks it.
std::string ShopManager::CardGun(const platform::GameObject& card) {
    const platform::GameObject* view = Child(card, kUnlockedView);
    const platform::Image* image = view != nullptr ? view->GetComponent<platform::Image>() : nullptr;
    return image != nullptr ? image->Picture() : std::string();
}

// Whenever the primary page is missing or inactive this is false, and the callers then work on the
// secondary slot, even with both pages closed.
bool ShopManager::PrimaryPageShown() const {
    const platform::GameObject* page = primaryGunPage.Get();
    return page != nullptr && page->ActiveSelf();
}

std::string ShopManager::ChosenGun() const {
    return GetPrefs().GetString(PrimaryPageShown() ? "currentMainGun" : "currentSecondaryGun");
}

void ShopManager::ConstructShop() {
    for (const auto& ref : weapons) {
        const platform::GameObject* card = ref.Get();
        if (card == nullptr) {
            continue;
        }
        const std::string g = CardGun(*card);
        // Only a stored 1 unlocks the gun, the same test that WeaponButtonClick makes before it
        // accepts a choice.
        const bool unlocked = GetPrefs().GetInt(g) == 1;
        if (g.empty()) {
            GetLog().Warning("Shop card '" + card->Name() +
                             "' has no gun picture on its child 1; shown locked");
        }
        SetActive(Child(*card, kUnlockedView), unlocked);
        SetActive(Child(*card, kLockedView), !unlocked);
    }
    RefreshChosenGun();
}

void ShopManager::RefreshChosenGun() {
    const std::string gun = ChosenGun();
    // An empty slot is no error and passes without a warning.
    if (!gun.empty() && !GetPrefs().HasKey(gun)) {
        GetLog().Warning(std::string("Shop: saved \"") +
                         (PrimaryPageShown() ? "currentMainGun" : "currentSecondaryGun") + "\" names '" +
                         gun + "', a gun the shop does not know; no gun is marked chosen");
    }
    if (platform::Image* image = pickedGunImage.Get()) {
        const GunImageDataBank* bank = GunImageDataBank::Instance.Get();
        // Without a data bank the picture is cleared, so it does not keep showing the gun chosen
        // before.
        image->SetPicture(bank != nullptr ? bank->GetShopSelectedGunImage(gun) : std::string());
    }
    if (platform::Text* text = pickedGunText.Get()) {
        // WeaponButtonClick compares this text with the clicked gun's name, so both sides have to
        // go through Upper.
        text->SetText(Upper(gun));
    }
    // Marks: the main gun on the main page's cards, the secondary gun on the
    // other page's.
    const platform::GameObject* primary = primaryGunPage.Get();
    const std::string mainGun = GetPrefs().GetString("currentMainGun");
    const std::string secondaryGun = GetPrefs().GetString("currentSecondaryGun");
    for (const auto& ref : weapons) {
        const platform::GameObject* card = ref.Get();
        if (card == nullptr) {
            continue;
        }
        // The page is found from the card's place in the hierarchy, not from which page is open,
        // so one pass sets the marks on both pages. Without a primary page every card is compared
        // with the secondary gun.
        const bool onPrimary = primary != nullptr && card->GetTransform().IsChildOf(primary->GetTransform());
        const std::string g = CardGun(*card);
        for (platform::Transform* child : card->GetTransform().Children()) {
            if (child->GetGameObject().Name() == "Chosen") {
                child->GetGameObject().SetActive(!g.empty() && g == (onPrimary ? mainGun : secondaryGun));
            }
        }
    }
}

void ShopManager::CloseBothPages() {
    SetActive(primaryGunPage.Get(), false);
    SetActive(secondaryGunPage.Get(), false);
}

void ShopManager::OpenPrimaryGunPage() {
    if (PrimaryPageShown()) {
        return;
    }
    // The pages switch before the refresh, because RefreshChosenGun asks which page is active; the
    // other way round it would show the gun of the page being left.
    SetActive(secondaryGunPage.Get(), false);
    SetActive(primaryGunPage.Get(), true);
    RefreshChosenGun();
}

void ShopManager::OpenSecondaryGunPage() {
    const platform::GameObject* page = secondaryGunPage.Get();
    // Tests its own page rather than the negation of PrimaryPageShown, so the page can also be
    // opened when both are closed.
    if (page != nullptr && page->ActiveSelf()) {
        return;
    }
    SetActive(primaryGunPage.Get(), false);
    SetActive(secondaryGunPage.Get(), true);
    RefreshChosenGun();
}

void ShopManager::WeaponButtonClick(const std::string& gunName) {
    if (!GetPrefs().HasKey(gunName)) {
        GetLog().Info("Shop Btn Click Error finding weapon");
    }
    // The text on screen serves as the record of the current choice: clicking the gun already
    // shown ends here, with no write and no reload of the loadout.
    if (pickedGunText && pickedGunText.Get()->GetText() == Upper(gunName)) {
        return;
    }
    if (GetPrefs().GetInt(gunName) != 1) {
        return;
    }
    // The write must come before the refresh, which reads the chosen gun back from the store.
    GetPrefs().SetString(PrimaryPageShown() ? "currentMainGun" : "currentSecondaryGun", gunName);
    RefreshChosenGun();
    if (GeneralManager* manager = GeneralManager::Instance.Get()) {
        manager->UpdateGuns();
    }
}

}  // namespace game
