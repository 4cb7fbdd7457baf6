#include "progression/GunImageDataBank.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "progression/PlayerPrefManager.h"

namespace game {

namespace {
// "nextGunToUnlock" holds this once every prize of the order is complete.
const std::string kNoPrize = "null";
constexpr float kComplete = 100.0f;
}  // namespace

void GunImageDataBank::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("levelBarAndShopButtonImages", levelBarAndShopButtonImages);
    fields.Field("levelBarAndShopButtonBlackOverlayImages", levelBarAndShopButtonBlackOverlayImages);
    fields.Field("progressImages", progressImages);
    fields.Field("progressBlackOverlayImages", progressBlackOverlayImages);
    fields.Field("shopSelectedGunImage", shopSelectedGunImage);
    fields.Field("nullImage", nullImage);
    fields.Field("gunUnlockOrder", gunUnlockOrder);
}

void GunImageDataBank::Awake() {
    Instance = this;
}

void GunImageDataBank::Start() {
    CheckIfCurrentPrizeCorrect();
}

std::string GunImageDataBank::NextGunToUnlock() const {
    return GetPrefs().GetString("nextGunToUnlock");
}

bool GunImageDataBank::IsComplete(const std::string& gunName) const {
    return GetPrefs().GetFloat(gunName + "_progress") >= kComplete;
}

void GunImageDataBank::ImproveGunProgress() {
    if (!GetNextPrize()) {
        return;
    }
    // The level is advanced only after this, so it is the level just passed.
    // Its two lowest bits (also for a negative level) place it in its block.
    switch (GetPrefs().GetInt("level") & 3) {
        case 1:
            UpdateCurrentProgress(25.0f);
            break;
        case 2:
            UpdateCurrentProgress(50.0f);
            break;
        case 3:
            UpdateCurrentProgress(75.0f);
            break;
        default:
            UpdateCurrentProgress(100.0f);
            break;
    }
}

void GunImageDataBank::UnlockPrize() {
    // A "null" prize goes through too: UnlockGun refuses it and says so.
    if (auto* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->UnlockGun(NextGunToUnlock());
    }
}

void GunImageDataBank::LosePrize() {
    const std::string gun = NextGunToUnlock();
    // With every prize complete there is nothing to give up; writing
    // "null_progress" would only leave a stray key behind.
    if (gun == kNoPrize) {
        return;
    }
    GetPrefs().SetFloat(gun + "_progress", 0.0f);
}

bool GunImageDataBank::GetNextPrize() const {
    return NextGunToUnlock() != kNoPrize;
}

void GunImageDataBank::UpdateCurrentProgress(float val) {
    const std::string gun = NextGunToUnlock();
    if (gun == kNoPrize) {
        return;
    }
    if (auto* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->UpdateGunProgress(gun, val);
    }
}

void GunImageDataBank::CheckIfCurrentPrizeCorrect() {
    const std::string gun = NextGunToUnlock();
    if (IsComplete(gun)) {
        // Counted whether it was claimed or not: the choice below moves on anyway.
        if (auto* prefs = PlayerPrefManager::Instance.Get()) {
            prefs->UpdateUnlock();
        }
    } else if (gun == kNoPrize) {
        GetLog().Info("Everything is claimed");
    }
    SetNextPrize();
}

void GunImageDataBank::SetNextPrize() {
    size_t complete = 0;
    for (const std::string& gun : gunUnlockOrder) {
        if (IsComplete(gun)) {
            ++complete;
        }
    }
    if (complete < gunUnlockOrder.size()) {
        GetToNextPrizeBasedOnOrder();
    } else {
        GetPrefs().SetString("nextGunToUnlock", kNoPrize);
    }
}

void GunImageDataBank::GetToNextPrizeBasedOnOrder() {
    for (const std::string& gun : gunUnlockOrder) {
        if (!IsComplete(gun)) {
            GetPrefs().SetString("nextGunToUnlock", gun);
            return;
        }
    }
}

std::string GunImageDataBank::FindPicture(const std::vector<std::string>& pictures,
                                          const std::string& gunName) {
    for (const std::string& picture : pictures) {
        if (picture == gunName) {
            return picture;
        }
    }
    return {};
}

std::string GunImageDataBank::GetLevelBarAndShopButtonImage(const std::string& gunName) const {
    return FindPicture(levelBarAndShopButtonImages, gunName);
}
std::string GunImageDataBank::GetLevelBarAndShopButtonBlackOverlayImage(const std::string& gunName) const {
    return FindPicture(levelBarAndShopButtonBlackOverlayImages, gunName);
}
std::string GunImageDataBank::GetProgressImage(const std::string& gunName) const {
    return FindPicture(progressImages, gunName);
}
std::string GunImageDataBank::GetProgressBlackOverlayImages(const std::string& gunName) const {
    return FindPicture(progressBlackOverlayImages, gunName);
}
std::string GunImageDataBank::GetShopSelectedGunImage(const std::string& gunName) const {
    return FindPicture(shopSelectedGunImage, gunName);
}

}  // namespace game
