/*
 * Shows the player's place in the current block of four levels: the block's numbers, a bar filled
 * by the levels already passed in it, and the picture of the gun being earned. Start draws all
 * three once from the preferences, and only when a GunImageDataBank exists.
 */
#include "progression/LevelBarManager.h"

#include <cstdint>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/GunImageDataBank.h"
#include "progression/NumberText.h"

namespace game {

void LevelBarManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("progressBar", progressBar);
    fields.Field("levelNumbers", levelNumbers);
    fields.Field("prizeImage", prizeImage);
    fields.Field("_fillAmount", _fillAmount);
}

void LevelBarManager::Awake() {
    // An object that fails to claim the shared instance removes itself.
    if (!platform::ClaimInstance(Instance, this)) {
        GetScene().Destroy(this);
        return;
    }
}

void LevelBarManager::Start() {
    if (!GunImageDataBank::Instance) {
        return;
    }
    LoadProgressBar();
    UpdateProgressBar();
    UpdatePrizeImage();
}

// Levels 5 to 8 all answer 5: for 6 the low bits are 10, giving 6 - 1, and for 8 they are 00,
// giving 8 - 3. The 64-bit result leaves room to subtract from the lowest int.
std::int64_t LevelBarManager::BlockStart(int level) {
    // The two lowest bits, also for a level at or below 0 from a hand-edited
    // save: 01 -> L, 10 -> L - 1, 11 -> L - 2, 00 -> L - 3.
    const std::int64_t wide = level;
    switch (level & 3) {
        case 1:
            return wide;
        case 2:
            return wide - 1;
        case 3:
            return wide - 2;
        default:
            return wide - 3;
    }
}

// Counts the steps before this level in its block: 5 gives 0, 6 gives 1 and 8 gives 3. Level 0 is
// caught first because its remainder would otherwise give 3.
int LevelBarManager::BlockSteps(int level) {
    if (level == 0) {
        return 0;
    }
    const int r = level % 4;
    return r > 0 ? r - 1 : 3;
}

void LevelBarManager::LoadProgressBar() {
    PasteNumbers(BlockStart(GetPrefs().GetInt("level")));
}

void LevelBarManager::PasteNumbers(std::int64_t start) {
    // A saved level near the top of an int shows the block's later numbers
    // past it, as they are, rather than wrapping round.
    std::int64_t number = start;
    for (const auto& ref : levelNumbers) {
        if (platform::Text* text = ref.Get()) {
            text->SetText(NumberText::Decimal(number));
        }
        // Counts on even past a missing text, so the others keep their own numbers: 5, 7 and 8
        // when the second is absent.
        ++number;
    }
}

void LevelBarManager::UpdateProgressBar() {
    if (platform::Image* bar = progressBar.Get()) {
        // With a step of 0.25, level 7 fills the bar to 0.5.
        bar->SetFillAmount(_fillAmount * static_cast<float>(BlockSteps(GetPrefs().GetInt("level"))));
    }
}

void LevelBarManager::UpdatePrizeImage() {
    GunImageDataBank* bank = GunImageDataBank::Instance.Get();
    platform::GameObject* icon = prizeImage.Get();
    platform::Image* image = icon != nullptr ? icon->GetComponent<platform::Image>() : nullptr;
    if (bank == nullptr) {
        return;
    }
    const std::string g = GetPrefs().GetString("nextGunToUnlock");
    // The stored word "null" stands for no gun to earn and selects the bank's nullImage.
    if (g == "null") {
        if (image != nullptr) {
            image->SetPicture(bank->nullImage);
        }
        return;
    }
    GetLog().Info("Level Bar Image [" + g + "]");
    if (image != nullptr) {
        image->SetPicture(bank->GetLevelBarAndShopButtonImage(g));
    }
}

}  // namespace game
