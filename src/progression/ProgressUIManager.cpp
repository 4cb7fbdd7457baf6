/*
 * Runs the reveal of the gun being earned and hands over to the score screen. OnEnable reads the
 * next gun and its progress from the prefs store and sets two goals, a percentage and a cover
 * fill; Update moves towards both in small timed steps. A progress of 100 leads through
 * UnlockGunAnimation to the player's choice, with GunTaken as the claim; the other way on is the
 * ScoreUIAfterASecond routine, which ends in PrepareForScoreUI. Awake must come before OnEnable,
 * since it finds the animator OnEnable switches on.
 */
#include "progression/ProgressUIManager.h"

#include <cctype>
#include <string>

#include "level/GeneralManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/UIManager.h"
#include "presentation/UiConfetti.h"
#include "progression/GunImageDataBank.h"
#include "progression/NumberText.h"

namespace game {

namespace {

// The store marks "no prize left" with this word, as an ordinary string; it is not a null pointer
// or an empty value.
const std::string kNoPrize = "null";
constexpr float kComplete = 100.0f;
constexpr float kClearedFill = 0.15f;
constexpr float kRevealSeconds = 1.5f;
constexpr float kCountStep = 1.25f;

platform::Animator* AnimatorOf(const platform::GameObject* object) {
    return object != nullptr ? object->GetComponent<platform::Animator>() : nullptr;
}

void SetActive(const platform::Ref<platform::GameObject>& object, bool active) {
    if (platform::GameObject* o = object.Get()) {
        o->SetActive(active);
    }
}

void EnableAnimator(const platform::Ref<platform::Animator>& animator, bool enabled) {
    if (platform::Animator* a = animator.Get()) {
        a->SetEnabled(enabled);
    }
}

}  // namespace

std::string ProgressUIManager::UnlockTitle(const std::string& gun) {
    // The prize is named, as the shop names it, under the cheer.
    std::string name = gun;
    for (char& c : name) {
        // std::toupper is undefined for most negative values, which a plain char may hold, hence
        // the cast. "Ray Driver" becomes "RAY DRIVER" under the cheer; an empty name leaves the
        // cheer alone.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return name.empty() ? std::string("NEW GUN!") : "NEW GUN!\n" + name;
}

void ProgressUIManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("prizeGunImage", prizeGunImage);
    fields.Field("prizeGunBlackOverlayImage", prizeGunBlackOverlayImage);
    fields.Field("progressText", progressText);
    fields.Field("watchAdBtn", watchAdBtn);
    fields.Field("confettiParticle", confettiParticle);
    fields.Field("gunUnlockBackground", gunUnlockBackground);
    fields.Field("gunUnlockText", gunUnlockText);
    fields.Field("scoreUI", scoreUI);
    fields.Field("winUI", winUI);
    fields.Field("_waitTime", _waitTime);
}

void ProgressUIManager::Awake() {
    if (!platform::ClaimInstance(Instance, this)) {
        GetScene().Destroy(this);
        return;
    }
    _gunImageAnimator = AnimatorOf(prizeGunImage ? &prizeGunImage.Get()->GetGameObject() : nullptr);
    _gunUnlockbackgroundAnimator = AnimatorOf(gunUnlockBackground.Get());
    _gunUnlockTextAnimator = AnimatorOf(gunUnlockText.Get());
    // Held still until needed: OnEnable starts the gun's animator, UnlockGunAnimation the other
    // two.
    EnableAnimator(_gunImageAnimator, false);
    EnableAnimator(_gunUnlockbackgroundAnimator, false);
    EnableAnimator(_gunUnlockTextAnimator, false);
}

void ProgressUIManager::Start() {
    // Update counts _waitTime down, so the scene's value is kept here to reload it after each
    // step.
    _hold = _waitTime;
    SetActive(watchAdBtn, false);
    _uiManager = GetScene().FindObjectOfType<UIManager>(true);
}

void ProgressUIManager::OnEnable() {
    // A duplicate that Awake has marked for destruction must not start a reveal or switch the
    // screens.
    if (DestroyPending()) {
        return;
    }
    const std::string g = GetPrefs().GetString("nextGunToUnlock");
    if (g == kNoPrize) {
        PrepareForScoreUI();
        return;
    }
    GetLog().Info("Prog Next Gun [" + g + "]");
    GunImageDataBank* bank = GunImageDataBank::Instance.Get();
    if (platform::Image* image = prizeGunImage.Get(); image != nullptr && bank != nullptr) {
        image->SetPicture(bank->GetProgressImage(g));
    }
    if (platform::Image* cover = prizeGunBlackOverlayImage.Get(); cover != nullptr && bank != nullptr) {
        cover->SetPicture(bank->GetProgressBlackOverlayImages(g));
    }
    const float p = GetPrefs().GetFloat(g + "_progress");
    GetLog().Info("Cur prog : " + NumberText::Shortest(p));
    // Progress 25 gives a count up to 25 and a target fill of 0.75, a quarter of the cover
    // removed; progress 100 gives 100 and 0.
    _maxInt = p;
    _targetFill = 1.0f - p / 100.0f;
    _counter = 0.0f;
    _isActive = true;
    EnableAnimator(_gunImageAnimator, true);
}

void ProgressUIManager::Update() {
    if (!_isActive) {
        return;
    }
    _waitTime -= GetTime().DeltaTime();
    if (_waitTime > 0.0f) {
        return;
    }
    // The overshoot is dropped, so a slow frame makes one step, not several. With a wait of 0.015
    // s, a game at 60 frames a second steps every frame.
    _waitTime = _hold;
    // In steps of 1.25, progress 25 takes 20 of them, shown as 1%, 3%, 4% and so on up to 25%.
    if (_counter < _maxInt) {
        _counter += kCountStep;
        if (platform::Text* text = progressText.Get()) {
            text->SetText(NumberText::Pattern0(_counter) + "%");
        }
    }
    platform::Image* cover = prizeGunBlackOverlayImage.Get();
    // Without a cover the reveal is over at once.
    float fill = cover != nullptr ? cover->FillAmount() : 0.0f;
    if (cover != nullptr && fill >= _targetFill) {
        // Each step takes off the current frame's share of 1.5 s, so the speed holds only while
        // every frame makes a step.
        cover->SetFillAmount(fill - GetTime().DeltaTime() / kRevealSeconds);
        fill = cover->FillAmount();
    }
    if (fill <= kClearedFill) {
        if (cover != nullptr) {
            cover->SetFillAmount(0.0f);
        }
        fill = 0.0f;
        if (platform::Text* text = progressText.Get()) {
            text->SetText("100%");
        }
        _isActive = false;
        const std::string g = GetPrefs().GetString("nextGunToUnlock");
        // The saved progress, not the cleared cover, decides whether there is a prize to
        // celebrate.
        if (GetPrefs().GetFloat(g + "_progress") >= kComplete) {
            UnlockGunAnimation();
        }
    }
    // Both the count and the cover must have arrived. If watchAdBtn is active, the player still
    // has a choice to make, so the hand-over is left to GunTaken or to the control bound to
    // PrepareForScoreUI.
    if (_counter >= _maxInt && fill <= _targetFill) {
        _isActive = false;
        const platform::GameObject* claim = watchAdBtn.Get();
        if (claim == nullptr || !claim->ActiveSelf()) {
            StartRoutine(ScoreUIAfterASecond());
        }
    }
}

void ProgressUIManager::UnlockGunAnimation() {
    if (platform::Animator* animator = _gunImageAnimator.Get()) {
        animator->SetEnabled(true);
        animator->SetBool("unlocked", true);
    }
    SetActive(gunUnlockBackground, true);
    EnableAnimator(_gunUnlockbackgroundAnimator, true);
    if (platform::Text* text =
            gunUnlockText ? gunUnlockText.Get()->GetComponent<platform::Text>() : nullptr) {
        text->SetText(UnlockTitle(GetPrefs().GetString("nextGunToUnlock")));
    }
    SetActive(gunUnlockText, true);
    EnableAnimator(_gunUnlockTextAnimator, true);
    PlayConfetti();
    if (UIManager* ui = _uiManager.Get()) {
        ui->OpenWatchAdButton();
    }
}

void ProgressUIManager::PlayConfetti() {
    if (UiConfetti* confetti = confettiParticle.Get()) {
        confetti->GetGameObject().SetActive(true);
        confetti->Play();
    }
}

// Only shows the advertisement; the prize is granted in GunTaken. The null tests come first
// because the readiness test uses both pointers.
void ProgressUIManager::UnlockGun() {
    auto* services = GetEngine().GetSystem<platform::Services>();
    GeneralManager* manager = GeneralManager::Instance.Get();
    if (services == nullptr || manager == nullptr ||
        !services->Ads().IsRewardedAdReady(manager->RVadUnitId())) {
        GetLog().Info("No rewarded ad ready yet: press again in a moment");
        return;
    }
    GetLog().Info("Showing rewarded add");
    services->Ads().ShowRewardedAd(manager->RVadUnitId());
}

void ProgressUIManager::GunTaken() {
    if (_opened) {
        return;
    }
    // Set before the prize is unlocked and not cleared again, so a second reward call does
    // nothing.
    _opened = true;
    GetLog().Info("OPENEDDLNF;LSNV;LFSZNV;LSLANW;");
    if (GunImageDataBank* bank = GunImageDataBank::Instance.Get()) {
        bank->UnlockPrize();
    }
    PlayConfetti();
    if (platform::Animator* animator = _gunImageAnimator.Get()) {
        animator->SetBool(Claimed, true);
    }
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseWatchAdButton();
    }
    StartRoutine(ScoreUIAfterASecond());
}

void ProgressUIManager::LosePrize() {
    if (GunImageDataBank* bank = GunImageDataBank::Instance.Get()) {
        bank->LosePrize();
    }
}

platform::Routine ProgressUIManager::ScoreUIAfterASecond() {
    co_await platform::WaitForSeconds{1.0};
    PrepareForScoreUI();
}

// Each step sets a fixed state rather than toggling one, so a repeated call asks for the same
// result.
void ProgressUIManager::PrepareForScoreUI() {
    SetActive(winUI, false);
    if (platform::Image* image = prizeGunImage.Get()) {
        image->GetGameObject().SetActive(false);
    }
    if (platform::Text* text = progressText.Get()) {
        text->GetGameObject().SetActive(false);
    }
    SetActive(gunUnlockText, false);
    SetActive(gunUnlockBackground, false);
    SetActive(watchAdBtn, false);
    SetActive(scoreUI, true);
}

void ProgressUIManager::OpenCorrectUI() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->OpenCorrectUI();
    }
}

}  // namespace game
