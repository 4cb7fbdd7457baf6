#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace game {

// Shows and hides the game's screens, panels, banners and buttons, and fills
// the texts no screen of its own owns. Every operation is a short list of
// show, hide and set-text steps, and each writes one "ui" trace event as it
// is called (nested calls too, so the trace reads like the call list).
//
// The widgets are set in the scene and every one of them is optional: the
// scene is data, and a missing widget is skipped rather than crashing the
// level. Four operations hand a later step to a delayed routine on this
// object; a routine is never cancelled by a later call, so starting it twice
// runs it twice. Hiding this object ends them. There is no Instance: callers
// hold a reference or find it by type.
class UIManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(UIManager)

    // Earlier than ordinary behaviours, so a Start that drives the screens at
    // once (the tutorial level starts itself before its first frame) finds
    // them already in their start state instead of having it undone later.
    int ExecutionOrder() const override { return -50; }
    void DescribeFields(platform::FieldVisitor& fields) override;
    // Fills the stats and coin texts once (they show the values of the
    // moment the scene was loaded) and puts every screen in its start state.
    void Start() override;

    void OpenStartUI();
    void CloseStartUI();
    void OpenInGameUI();
    void CloseInGameUI();
    void OpenShopUI();
    void CloseShopUI();
    void OpenGameOverUI();
    void CloseGameOverUI();
    void OpenWinUI();
    void CloseWinUI();
    void OpenFailUI();
    void CloseFailUI();
    void OpenProgressUI();
    void CloseProgressUI();
    void OpenStats();
    void CloseStats();
    void OpenLightUI();
    void CloseLightUI();
    void OpenGreenLight();
    void OpenRedLight();
    void OpenPlayerCountText();
    void ClosePlayerCountText();
    void OpenKillIndicator();
    void CloseKillIndicator();
    void OpenAllFailWarning();
    // Nothing here hides it again; the scene's own animation does.
    void OpenWarningBloodUI();
    void CloseTutorialUI();
    void OpenMainTutorialUI();
    void CloseMainTutorialUI();
    void OpenMoveRightUI();
    void OpenMoveLeftUI();
    void OpenMoveBottomUI();
    void CloseMoveHorizontalUI();
    void CloseMoveVerticalUI();
    // Once per showing: calls while the banner is up do nothing.
    void PlayHeadshotAnimation();
    void FailResultTextControl(bool guardKill);
    // Marks escape slot `val` (0, 1, 2): the first child of that child of
    // playerEscapeUI. A slot that is not there is skipped.
    void UpdatePlayerEscapeUI(int val);
    void OpenGunSwitchBtn();
    void OpenPrimaryGunSwitchButton();
    void OpenSecondaryGunSwitchButton();
    void CloseGunSwitchBtn();
    // The gun in hand changed (the loadout, a switch, the boss phase): the
    // switch button that is shown carries its name, `gun` as the catalogue
    // names it; with the secondary in hand the button that goes back to the
    // main gun shows.
    void ShowGunInHand(const std::string& gun, bool secondaryInHand);
    // A launcher in hand: the rockets it has left of the level's.
    void ShowRocketCount(int left, int perLevel);
    void HideRocketCount();
    void OpenTryAgainButton();
    void OpenNextLevelButton();
    void NextLevelButton();
    void OpenWatchAdButton();
    void CloseWatchAdButton();
    void OpenLoseItButton();
    // Next-level button after a pass (win panel shown), retry after a fail.
    void OpenCorrectUI();
    void PlayerEscapedWarning();

    void UpdateStats();
    void UpdateTotalKillText();
    void UpdateLevelText();
    void UpdateMistakesMadeText();
    void UpdateBulletsFiredText();
    void UpdateBulletsHitText();
    void UpdateHeadshotText();
    void UpdatePlayerCount(int val);

    // Widgets (shown or hidden) and texts, set in the scene.
    platform::Ref<platform::GameObject> StartUI;
    platform::Ref<platform::GameObject> GameOverUI;
    // The guns' aim overlays: no part of the level shows over an end screen.
    platform::Ref<platform::GameObject> ScopeOverlay;
    platform::Ref<platform::GameObject> CrosshairOverlay;
    platform::Ref<platform::GameObject> InGameUI;
    platform::Ref<platform::GameObject> shopUI;
    platform::Ref<platform::GameObject> FailUI;
    platform::Ref<platform::GameObject> WinUI;
    platform::Ref<platform::GameObject> LightUI;
    platform::Ref<platform::GameObject> RankUI;
    platform::Ref<platform::GameObject> MoneyUI;
    platform::Ref<platform::GameObject> LevelBarUI;
    platform::Ref<platform::GameObject> StartBtn;
    platform::Ref<platform::GameObject> ShopBtn;
    platform::Ref<platform::GameObject> InfoPannel;
    platform::Ref<platform::GameObject> FailUIBtn;
    platform::Ref<platform::GameObject> SkipUIBtn;
    platform::Ref<platform::GameObject> GreenLight;
    platform::Ref<platform::GameObject> RedLight;
    platform::Ref<platform::GameObject> KillIndicator;
    platform::Ref<platform::GameObject> PlayerCount;
    platform::Ref<platform::GameObject> AllFailWarning;
    platform::Ref<platform::Text> PlayerCountText;
    platform::Ref<platform::Text> TotalKillText;
    platform::Ref<platform::Text> LevelText;
    platform::Ref<platform::Text> MistakesMadeText;
    platform::Ref<platform::Text> BulletsFiredText;
    platform::Ref<platform::Text> BulletsHitText;
    platform::Ref<platform::Text> coinText;
    platform::Ref<platform::GameObject> PrimaryGunSwitchBtn;
    platform::Ref<platform::GameObject> SecondaryGunSwitchBtn;
    platform::Ref<platform::Text> primaryGunLabel;
    platform::Ref<platform::Text> secondaryGunLabel;
    platform::Ref<platform::GameObject> rocketCountUI;
    platform::Ref<platform::Text> rocketCountText;
    platform::Ref<platform::Text> HeadShotText;
    platform::Ref<platform::GameObject> TutorialUI;
    platform::Ref<platform::GameObject> moveLeftUI;
    platform::Ref<platform::GameObject> moveRightUI;
    platform::Ref<platform::GameObject> moveBottomUI;
    platform::Ref<platform::GameObject> headshotUI;
    platform::Ref<platform::GameObject> playerEscapeUI;
    platform::Ref<platform::GameObject> progressUI;
    platform::Ref<platform::GameObject> tryAgainButton;
    platform::Ref<platform::GameObject> watchAdButton;
    platform::Ref<platform::GameObject> loseItButton;
    platform::Ref<platform::GameObject> nextLevelButton;
    platform::Ref<platform::GameObject> playByTheRulesUI;
    platform::Ref<platform::GameObject> playerEscapedUI;
    platform::Ref<platform::GameObject> warningBloodUI;
    platform::Ref<platform::GameObject> otherLevelButton;
    platform::Ref<platform::GameObject> mainTutorialUI;

private:
    void TraceOp(const char* op, nlohmann::ordered_json args = nlohmann::ordered_json::array());
    static void Show(const platform::Ref<platform::GameObject>& widget);
    static void Hide(const platform::Ref<platform::GameObject>& widget);
    static bool IsShown(const platform::Ref<platform::GameObject>& widget);
    static void SetText(const platform::Ref<platform::Text>& text, const std::string& value);
    void SetStatText(const platform::Ref<platform::Text>& text, const char* key);

    platform::Routine LateProgressUI();
    platform::Routine LateFailUIBtn();
    platform::Routine CloseAllFailWarning();
    platform::Routine CloseHeadshotUI();
};

}  // namespace game
