#include "presentation/UIManager.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/trace/Trace.h"
#include "platform/ui/Text.h"
#include "progression/NumberText.h"

namespace game {

using Json = nlohmann::ordered_json;

void UIManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("StartUI", StartUI);
    fields.Field("GameOverUI", GameOverUI);
    fields.Field("ScopeOverlay", ScopeOverlay);
    fields.Field("CrosshairOverlay", CrosshairOverlay);
    fields.Field("InGameUI", InGameUI);
    fields.Field("shopUI", shopUI);
    fields.Field("FailUI", FailUI);
    fields.Field("WinUI", WinUI);
    fields.Field("LightUI", LightUI);
    fields.Field("RankUI", RankUI);
    fields.Field("MoneyUI", MoneyUI);
    fields.Field("LevelBarUI", LevelBarUI);
    fields.Field("StartBtn", StartBtn);
    fields.Field("ShopBtn", ShopBtn);
    fields.Field("InfoPannel", InfoPannel);
    fields.Field("FailUIBtn", FailUIBtn);
    fields.Field("SkipUIBtn", SkipUIBtn);
    fields.Field("GreenLight", GreenLight);
    fields.Field("RedLight", RedLight);
    fields.Field("KillIndicator", KillIndicator);
    fields.Field("PlayerCount", PlayerCount);
    fields.Field("AllFailWarning", AllFailWarning);
    fields.Field("PlayerCountText", PlayerCountText);
    fields.Field("TotalKillText", TotalKillText);
    fields.Field("LevelText", LevelText);
    fields.Field("MistakesMadeText", MistakesMadeText);
    fields.Field("BulletsFiredText", BulletsFiredText);
    fields.Field("BulletsHitText", BulletsHitText);
    fields.Field("coinText", coinText);
    fields.Field("PrimaryGunSwitchBtn", PrimaryGunSwitchBtn);
    fields.Field("SecondaryGunSwitchBtn", SecondaryGunSwitchBtn);
    fields.Field("primaryGunLabel", primaryGunLabel);
    fields.Field("secondaryGunLabel", secondaryGunLabel);
    fields.Field("rocketCountUI", rocketCountUI);
    fields.Field("rocketCountText", rocketCountText);
    fields.Field("HeadShotText", HeadShotText);
    fields.Field("TutorialUI", TutorialUI);
    fields.Field("moveLeftUI", moveLeftUI);
    fields.Field("moveRightUI", moveRightUI);
    fields.Field("moveBottomUI", moveBottomUI);
    fields.Field("headshotUI", headshotUI);
    fields.Field("playerEscapeUI", playerEscapeUI);
    fields.Field("progressUI", progressUI);
    fields.Field("tryAgainButton", tryAgainButton);
    fields.Field("watchAdButton", watchAdButton);
    fields.Field("loseItButton", loseItButton);
    fields.Field("nextLevelButton", nextLevelButton);
    fields.Field("playByTheRulesUI", playByTheRulesUI);
    fields.Field("playerEscapedUI", playerEscapedUI);
    fields.Field("warningBloodUI", warningBloodUI);
    fields.Field("otherLevelButton", otherLevelButton);
    fields.Field("mainTutorialUI", mainTutorialUI);
}

void UIManager::TraceOp(const char* op, Json args) {
    GetTrace().Emit("ui", {{"op", op}, {"args", std::move(args)}});
}

void UIManager::Show(const platform::Ref<platform::GameObject>& widget) {
    if (platform::GameObject* object = widget.Get()) {
        object->SetActive(true);
    }
}

void UIManager::Hide(const platform::Ref<platform::GameObject>& widget) {
    if (platform::GameObject* object = widget.Get()) {
        object->SetActive(false);
    }
}

bool UIManager::IsShown(const platform::Ref<platform::GameObject>& widget) {
    const platform::GameObject* object = widget.Get();
    return object != nullptr && object->ActiveSelf();
}

void UIManager::SetText(const platform::Ref<platform::Text>& text, const std::string& value) {
    if (platform::Text* widget = text.Get()) {
        widget->SetText(value);
    }
}

void UIManager::SetStatText(const platform::Ref<platform::Text>& text, const char* key) {
    SetText(text, NumberText::Decimal(GetPrefs().GetInt(key)));
}

void UIManager::Start() {
    UpdateStats();
    OpenStartUI();
    CloseShopUI();
    CloseInGameUI();
    CloseGameOverUI();
    CloseLightUI();
    CloseProgressUI();
}

void UIManager::OpenStartUI() {
    TraceOp("OpenStartUI");
    Show(StartUI);
    SetText(coinText, NumberText::Pattern0(GetPrefs().GetFloat("coin")));
}

void UIManager::CloseStartUI() {
    TraceOp("CloseStartUI");
    Hide(StartUI);
}

void UIManager::OpenInGameUI() {
    TraceOp("OpenInGameUI");
    Show(InGameUI);
    OpenSecondaryGunSwitchButton();
}

void UIManager::CloseInGameUI() {
    TraceOp("CloseInGameUI");
    Hide(InGameUI);
}

void UIManager::OpenShopUI() {
    TraceOp("OpenShopUI");
    Show(shopUI);
}

void UIManager::CloseShopUI() {
    TraceOp("CloseShopUI");
    Hide(shopUI);
}

void UIManager::OpenGameOverUI() {
    TraceOp("OpenGameOverUI");
    Show(GameOverUI);
    Hide(ScopeOverlay);
    Hide(CrosshairOverlay);
    CloseLightUI();
}

void UIManager::CloseGameOverUI() {
    TraceOp("CloseGameOverUI");
    Hide(GameOverUI);
    CloseWinUI();
    CloseFailUI();
}

void UIManager::OpenWinUI() {
    TraceOp("OpenWinUI");
    Show(WinUI);
    StartRoutine(LateProgressUI());
}

void UIManager::CloseWinUI() {
    TraceOp("CloseWinUI");
    Hide(WinUI);
}

void UIManager::OpenFailUI() {
    TraceOp("OpenFailUI");
    Show(FailUI);
    StartRoutine(LateFailUIBtn());
}

void UIManager::CloseFailUI() {
    // SkipUIBtn stays as it is: only LateFailUIBtn touches it.
    TraceOp("CloseFailUI");
    Hide(FailUIBtn);
    Hide(FailUI);
}

void UIManager::OpenProgressUI() {
    TraceOp("OpenProgressUI");
    Show(progressUI);
}

void UIManager::CloseProgressUI() {
    TraceOp("CloseProgressUI");
    Hide(progressUI);
}

void UIManager::OpenStats() {
    TraceOp("OpenStats");
    Hide(RankUI);
    Hide(MoneyUI);
    Hide(LevelBarUI);
    Hide(ShopBtn);
    Hide(StartBtn);
    Show(InfoPannel);
}

void UIManager::CloseStats() {
    TraceOp("CloseStats");
    Hide(InfoPannel);
    Show(RankUI);
    Show(MoneyUI);
    Show(LevelBarUI);
    Show(ShopBtn);
    Show(StartBtn);
}

void UIManager::OpenLightUI() {
    TraceOp("OpenLightUI");
    Show(LightUI);
}

void UIManager::CloseLightUI() {
    TraceOp("CloseLightUI");
    Hide(LightUI);
}

void UIManager::OpenGreenLight() {
    TraceOp("OpenGreenLight");
    Show(GreenLight);
    Hide(RedLight);
}

void UIManager::OpenRedLight() {
    TraceOp("OpenRedLight");
    Hide(GreenLight);
    Show(RedLight);
}

void UIManager::OpenPlayerCountText() {
    TraceOp("OpenPlayerCountText");
    Show(PlayerCount);
}

void UIManager::ClosePlayerCountText() {
    TraceOp("ClosePlayerCountText");
    Hide(PlayerCount);
}

void UIManager::OpenKillIndicator() {
    TraceOp("OpenKillIndicator");
    Show(KillIndicator);
}

void UIManager::CloseKillIndicator() {
    TraceOp("CloseKillIndicator");
    Hide(KillIndicator);
}

void UIManager::OpenAllFailWarning() {
    TraceOp("OpenAllFailWarning");
    Show(AllFailWarning);
    OpenWarningBloodUI();
    StartRoutine(CloseAllFailWarning());
}

void UIManager::OpenWarningBloodUI() {
    TraceOp("OpenWarningBloodUI");
    Show(warningBloodUI);
}

void UIManager::CloseTutorialUI() {
    TraceOp("CloseTutorialUI");
    Hide(TutorialUI);
}

void UIManager::OpenMainTutorialUI() {
    TraceOp("OpenMainTutorialUI");
    Show(mainTutorialUI);
}

void UIManager::CloseMainTutorialUI() {
    TraceOp("CloseMainTutorialUI");
    Hide(mainTutorialUI);
}

void UIManager::OpenMoveRightUI() {
    TraceOp("OpenMoveRightUI");
    Hide(moveLeftUI);
    Show(moveRightUI);
}

void UIManager::OpenMoveLeftUI() {
    TraceOp("OpenMoveLeftUI");
    Hide(moveRightUI);
    Show(moveLeftUI);
}

void UIManager::OpenMoveBottomUI() {
    TraceOp("OpenMoveBottomUI");
    Show(moveBottomUI);
}

void UIManager::CloseMoveHorizontalUI() {
    TraceOp("CloseMoveHorizontalUI");
    Hide(moveRightUI);
    Hide(moveLeftUI);
}

void UIManager::CloseMoveVerticalUI() {
    TraceOp("CloseMoveVerticalUI");
    Hide(moveBottomUI);
}

void UIManager::PlayHeadshotAnimation() {
    TraceOp("PlayHeadshotAnimation");
    if (IsShown(headshotUI)) {
        return;
    }
    Show(headshotUI);
    StartRoutine(CloseHeadshotUI());
}

void UIManager::FailResultTextControl(bool guardKill) {
    TraceOp("FailResultTextControl", Json::array({guardKill}));
    Show(guardKill ? playByTheRulesUI : playerEscapedUI);
}

void UIManager::UpdatePlayerEscapeUI(int val) {
    TraceOp("UpdatePlayerEscapeUI", Json::array({val}));
    platform::GameObject* panel = playerEscapeUI.Get();
    if (panel == nullptr) {
        return;
    }
    // Callers pass 0, 1 or 2; anything the panel has no slot for is skipped.
    platform::Transform* slot = panel->GetTransform().GetChild(val);
    platform::Transform* mark = slot != nullptr ? slot->GetChild(0) : nullptr;
    if (mark != nullptr) {
        mark->GetGameObject().SetActive(true);
    }
}

void UIManager::OpenGunSwitchBtn() {
    TraceOp("OpenGunSwitchBtn");
    Show(PrimaryGunSwitchBtn);
}

void UIManager::OpenPrimaryGunSwitchButton() {
    TraceOp("OpenPrimaryGunSwitchButton");
    Hide(SecondaryGunSwitchBtn);
    Show(PrimaryGunSwitchBtn);
}

void UIManager::OpenSecondaryGunSwitchButton() {
    TraceOp("OpenSecondaryGunSwitchButton");
    Hide(PrimaryGunSwitchBtn);
    Show(SecondaryGunSwitchBtn);
}

void UIManager::CloseGunSwitchBtn() {
    TraceOp("CloseGunSwitchBtn");
    Hide(PrimaryGunSwitchBtn);
}

void UIManager::ShowGunInHand(const std::string& gun, bool secondaryInHand) {
    TraceOp("ShowGunInHand", Json::array({gun, secondaryInHand}));
    std::string label = gun;
    std::transform(label.begin(), label.end(), label.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // PrimaryGunSwitchBtn is the one shown while the secondary is in hand.
    SetText(secondaryInHand ? primaryGunLabel : secondaryGunLabel, label);
    if (secondaryInHand) {
        OpenPrimaryGunSwitchButton();
    } else {
        OpenSecondaryGunSwitchButton();
    }
}

void UIManager::ShowRocketCount(int left, int perLevel) {
    TraceOp("ShowRocketCount", Json::array({left, perLevel}));
    Show(rocketCountUI);
    SetText(rocketCountText, "ROCKETS " + NumberText::Decimal(left) + " / " + NumberText::Decimal(perLevel));
}

void UIManager::HideRocketCount() {
    TraceOp("HideRocketCount");
    Hide(rocketCountUI);
}

void UIManager::OpenTryAgainButton() {
    TraceOp("OpenTryAgainButton");
    Show(tryAgainButton);
}

void UIManager::OpenNextLevelButton() {
    TraceOp("OpenNextLevelButton");
    Show(nextLevelButton);
}

void UIManager::NextLevelButton() {
    TraceOp("NextLevelButton");
    Show(otherLevelButton);
}

void UIManager::OpenWatchAdButton() {
    TraceOp("OpenWatchAdButton");
    Hide(tryAgainButton);
    Hide(nextLevelButton);
    Show(watchAdButton);
    Show(loseItButton);
}

void UIManager::CloseWatchAdButton() {
    TraceOp("CloseWatchAdButton");
    Hide(watchAdButton);
    Hide(loseItButton);
}

void UIManager::OpenLoseItButton() {
    TraceOp("OpenLoseItButton");
    Show(loseItButton);
}

void UIManager::OpenCorrectUI() {
    TraceOp("OpenCorrectUI");
    if (IsShown(WinUI)) {
        OpenNextLevelButton();
    } else {
        OpenTryAgainButton();
    }
}

void UIManager::PlayerEscapedWarning() {
    TraceOp("PlayerEscapedWarning");
}

void UIManager::UpdateStats() {
    TraceOp("UpdateStats");
    UpdateTotalKillText();
    UpdateLevelText();
    UpdateMistakesMadeText();
    UpdateBulletsFiredText();
    UpdateBulletsHitText();
    UpdateHeadshotText();
}

void UIManager::UpdateTotalKillText() {
    TraceOp("UpdateTotalKillText");
    SetStatText(TotalKillText, "totalKill");
}

void UIManager::UpdateLevelText() {
    TraceOp("UpdateLevelText");
    SetStatText(LevelText, "level");
}

void UIManager::UpdateMistakesMadeText() {
    TraceOp("UpdateMistakesMadeText");
    SetStatText(MistakesMadeText, "mistakesMade");
}

void UIManager::UpdateBulletsFiredText() {
    TraceOp("UpdateBulletsFiredText");
    SetStatText(BulletsFiredText, "shotsFired");
}

void UIManager::UpdateBulletsHitText() {
    TraceOp("UpdateBulletsHitText");
    SetStatText(BulletsHitText, "shotsHit");
}

void UIManager::UpdateHeadshotText() {
    TraceOp("UpdateHeadshotText");
    SetStatText(HeadShotText, "headshot");
}

void UIManager::UpdatePlayerCount(int val) {
    TraceOp("UpdatePlayerCount", Json::array({val}));
    SetText(PlayerCountText, NumberText::Decimal(val));
}

platform::Routine UIManager::LateProgressUI() {
    co_await platform::WaitForSeconds{1.5};
    OpenProgressUI();
}

platform::Routine UIManager::LateFailUIBtn() {
    co_await platform::WaitForSeconds{1.5};
    Show(FailUIBtn);
    Show(SkipUIBtn);
}

platform::Routine UIManager::CloseAllFailWarning() {
    co_await platform::WaitForSeconds{2.5};
    Hide(AllFailWarning);
}

platform::Routine UIManager::CloseHeadshotUI() {
    co_await platform::WaitForSeconds{1.5};
    Hide(headshotUI);
}

}  // namespace game
