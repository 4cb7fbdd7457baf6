#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Text.h"
#include "presentation/UIManager.h"

using game::UIManager;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

constexpr double kStep = 1.0 / 60;
using WidgetField = platform::Ref<platform::GameObject> UIManager::*;
using TextField = platform::Ref<platform::Text> UIManager::*;

const std::vector<std::pair<const char*, WidgetField>> kWidgets{
    {"StartUI", &UIManager::StartUI},
    {"GameOverUI", &UIManager::GameOverUI},
    {"InGameUI", &UIManager::InGameUI},
    {"shopUI", &UIManager::shopUI},
    {"FailUI", &UIManager::FailUI},
    {"WinUI", &UIManager::WinUI},
    {"LightUI", &UIManager::LightUI},
    {"RankUI", &UIManager::RankUI},
    {"MoneyUI", &UIManager::MoneyUI},
    {"LevelBarUI", &UIManager::LevelBarUI},
    {"StartBtn", &UIManager::StartBtn},
    {"ShopBtn", &UIManager::ShopBtn},
    {"InfoPannel", &UIManager::InfoPannel},
    {"FailUIBtn", &UIManager::FailUIBtn},
    {"SkipUIBtn", &UIManager::SkipUIBtn},
    {"GreenLight", &UIManager::GreenLight},
    {"RedLight", &UIManager::RedLight},
    {"KillIndicator", &UIManager::KillIndicator},
    {"PlayerCount", &UIManager::PlayerCount},
    {"AllFailWarning", &UIManager::AllFailWarning},
    {"PrimaryGunSwitchBtn", &UIManager::PrimaryGunSwitchBtn},
    {"SecondaryGunSwitchBtn", &UIManager::SecondaryGunSwitchBtn},
    {"TutorialUI", &UIManager::TutorialUI},
    {"moveLeftUI", &UIManager::moveLeftUI},
    {"moveRightUI", &UIManager::moveRightUI},
    {"moveBottomUI", &UIManager::moveBottomUI},
    {"headshotUI", &UIManager::headshotUI},
    {"progressUI", &UIManager::progressUI},
    {"tryAgainButton", &UIManager::tryAgainButton},
    {"watchAdButton", &UIManager::watchAdButton},
    {"loseItButton", &UIManager::loseItButton},
    {"nextLevelButton", &UIManager::nextLevelButton},
    {"playByTheRulesUI", &UIManager::playByTheRulesUI},
    {"playerEscapedUI", &UIManager::playerEscapedUI},
    {"warningBloodUI", &UIManager::warningBloodUI},
    {"otherLevelButton", &UIManager::otherLevelButton},
    {"mainTutorialUI", &UIManager::mainTutorialUI},
};

const std::vector<std::pair<const char*, TextField>> kTexts{
    {"PlayerCountText", &UIManager::PlayerCountText},
    {"TotalKillText", &UIManager::TotalKillText},
    {"LevelText", &UIManager::LevelText},
    {"MistakesMadeText", &UIManager::MistakesMadeText},
    {"BulletsFiredText", &UIManager::BulletsFiredText},
    {"BulletsHitText", &UIManager::BulletsHitText},
    {"coinText", &UIManager::coinText},
    {"HeadShotText", &UIManager::HeadShotText},
};

// A UIManager with every widget and text set, each widget a flat object of
// its own (the nesting of screens is the scene's business, not the manager's).
class UIManagerTest : public ::testing::Test {
protected:
    UIManagerTest() {
        engine.GetTrace().SetCapture(true);
        ui = Scene().CreateObject("UI")->AddComponent<UIManager>();
        for (const auto& [name, field] : kWidgets) {
            ui->*field = Scene().CreateObject(name);
        }
        for (const auto& [name, field] : kTexts) {
            ui->*field = Scene().CreateObject(name)->AddComponent<platform::Text>();
        }
        // Three escape slots, each with its mark as first child, hidden.
        platform::GameObject* panel = Scene().CreateObject("playerEscapeUI");
        for (int i = 0; i < 3; ++i) {
            platform::GameObject* slot = Scene().CreateObject("slot" + std::to_string(i), panel);
            Scene().CreateObject("mark" + std::to_string(i), slot)->SetActive(false);
            Scene().CreateObject("other" + std::to_string(i), slot)->SetActive(false);
        }
        ui->playerEscapeUI = panel;
    }

    platform::Scene& Scene() { return engine.ActiveScene(); }
    platform::GameObject& Widget(const std::string& name) { return *Scene().Find(name, true); }
    bool Shown(const std::string& name) { return Widget(name).ActiveSelf(); }
    void SetAll(bool shown) {
        for (const auto& [name, field] : kWidgets) {
            Widget(name).SetActive(shown);
        }
    }
    std::set<std::string> ShownWidgets() {
        std::set<std::string> shown;
        for (const auto& [name, field] : kWidgets) {
            if (Shown(name)) {
                shown.insert(name);
            }
        }
        return shown;
    }
    // Runs the first frame, so Start has put the screens in place.
    void StartScene() { engine.Frame(kStep); }
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds / kStep + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kStep);
        }
    }
    std::vector<nlohmann::json> Events(const std::string& kind) {
        std::vector<nlohmann::json> events;
        for (const std::string& line : engine.GetTrace().Captured()) {
            auto event = nlohmann::json::parse(line);
            if (event.at("k") == kind) {
                events.push_back(std::move(event));
            }
        }
        return events;
    }
    std::vector<std::string> UiOps() {
        std::vector<std::string> ops;
        for (const auto& event : Events("ui")) {
            ops.push_back(event.at("op").get<std::string>());
        }
        return ops;
    }
    std::string TextOf(TextField field) { return (ui->*field)->GetText(); }

    platform::Engine engine;
    UIManager* ui = nullptr;
};

TEST_F(UIManagerTest, SceneStartFillsTheTextsOnceAndPutsEveryScreenInItsStartState) {
    platform::PrefsStore& prefs = engine.GetPrefs();
    prefs.SetInt("totalKill", 12);
    prefs.SetInt("level", 7);
    prefs.SetInt("mistakesMade", -2);
    prefs.SetInt("shotsFired", 40);
    prefs.SetInt("shotsHit", 20);
    prefs.SetInt("headshot", 5);
    prefs.SetFloat("coin", 150.0f);
    SetAll(true);
    StartScene();

    EXPECT_EQ(TextOf(&UIManager::TotalKillText), "12");
    EXPECT_EQ(TextOf(&UIManager::LevelText), "7");
    EXPECT_EQ(TextOf(&UIManager::MistakesMadeText), "-2");
    EXPECT_EQ(TextOf(&UIManager::BulletsFiredText), "40");
    EXPECT_EQ(TextOf(&UIManager::BulletsHitText), "20");
    EXPECT_EQ(TextOf(&UIManager::HeadShotText), "5");
    EXPECT_EQ(TextOf(&UIManager::coinText), "150");
    for (const char* hidden :
         {"shopUI", "InGameUI", "GameOverUI", "WinUI", "FailUI", "FailUIBtn", "LightUI", "progressUI"}) {
        EXPECT_FALSE(Shown(hidden)) << hidden;
    }
    EXPECT_TRUE(Shown("StartUI"));
    EXPECT_TRUE(Shown("SkipUIBtn")) << "only the delayed fail buttons step touches it";
    EXPECT_THAT(UiOps(),
                ElementsAre("UpdateStats", "UpdateTotalKillText", "UpdateLevelText", "UpdateMistakesMadeText",
                            "UpdateBulletsFiredText", "UpdateBulletsHitText", "UpdateHeadshotText",
                            "OpenStartUI", "CloseShopUI", "CloseInGameUI", "CloseGameOverUI", "CloseWinUI",
                            "CloseFailUI", "CloseLightUI", "CloseProgressUI"));

    // Later changes to the store do not reach the texts until asked.
    prefs.SetInt("totalKill", 13);
    Run(1.0);
    EXPECT_EQ(TextOf(&UIManager::TotalKillText), "12");
    ui->UpdateTotalKillText();
    EXPECT_EQ(TextOf(&UIManager::TotalKillText), "13");
}

// A behaviour that drives the screens from its own Start, as the tutorial
// level does when it starts itself.
class StartsAtOnce : public platform::Component {
public:
    FREEZESHOT_COMPONENT(StartsAtOnce)
    void Start() override { GetScene().FindObjectOfType<UIManager>()->CloseStartUI(); }
};

TEST(UIManagerStartOrder, ScreensDrivenFromAnotherStartAreNotUndone) {
    platform::Engine engine;
    // Created first, so only the manager's earlier Start order helps.
    engine.ActiveScene().CreateObject("Tutorial")->AddComponent<StartsAtOnce>();
    auto* ui = engine.ActiveScene().CreateObject("UI")->AddComponent<UIManager>();
    ui->StartUI = engine.ActiveScene().CreateObject("StartUI");
    engine.Frame(kStep);
    EXPECT_FALSE(ui->StartUI->ActiveSelf());
}

struct ShowHideCase {
    const char* op;
    std::function<void(UIManager&)> call;
    std::set<std::string> shows;
    std::set<std::string> hides;
    std::vector<std::string> traced;  // the op and the ones it calls, in order
};

// Each case runs from everything hidden (to see what it shows) and from
// everything shown (to see what it hides); nothing else may change.
TEST_F(UIManagerTest, ShowAndHideOperationsTouchExactlyTheirWidgets) {
    const std::vector<ShowHideCase> cases{
        {"OpenStartUI", &UIManager::OpenStartUI, {"StartUI"}, {}, {"OpenStartUI"}},
        {"CloseStartUI", &UIManager::CloseStartUI, {}, {"StartUI"}, {"CloseStartUI"}},
        {"OpenInGameUI",
         &UIManager::OpenInGameUI,
         {"InGameUI", "SecondaryGunSwitchBtn"},
         {"PrimaryGunSwitchBtn"},
         {"OpenInGameUI", "OpenSecondaryGunSwitchButton"}},
        {"CloseInGameUI", &UIManager::CloseInGameUI, {}, {"InGameUI"}, {"CloseInGameUI"}},
        {"OpenShopUI", &UIManager::OpenShopUI, {"shopUI"}, {}, {"OpenShopUI"}},
        {"CloseShopUI", &UIManager::CloseShopUI, {}, {"shopUI"}, {"CloseShopUI"}},
        {"OpenGameOverUI",
         &UIManager::OpenGameOverUI,
         {"GameOverUI"},
         {"LightUI"},
         {"OpenGameOverUI", "CloseLightUI"}},
        {"CloseGameOverUI",
         &UIManager::CloseGameOverUI,
         {},
         {"GameOverUI", "WinUI", "FailUIBtn", "FailUI"},
         {"CloseGameOverUI", "CloseWinUI", "CloseFailUI"}},
        {"CloseWinUI", &UIManager::CloseWinUI, {}, {"WinUI"}, {"CloseWinUI"}},
        {"CloseFailUI", &UIManager::CloseFailUI, {}, {"FailUIBtn", "FailUI"}, {"CloseFailUI"}},
        {"OpenProgressUI", &UIManager::OpenProgressUI, {"progressUI"}, {}, {"OpenProgressUI"}},
        {"CloseProgressUI", &UIManager::CloseProgressUI, {}, {"progressUI"}, {"CloseProgressUI"}},
        {"OpenStats",
         &UIManager::OpenStats,
         {"InfoPannel"},
         {"RankUI", "MoneyUI", "LevelBarUI", "ShopBtn", "StartBtn"},
         {"OpenStats"}},
        {"CloseStats",
         &UIManager::CloseStats,
         {"RankUI", "MoneyUI", "LevelBarUI", "ShopBtn", "StartBtn"},
         {"InfoPannel"},
         {"CloseStats"}},
        {"OpenLightUI", &UIManager::OpenLightUI, {"LightUI"}, {}, {"OpenLightUI"}},
        {"CloseLightUI", &UIManager::CloseLightUI, {}, {"LightUI"}, {"CloseLightUI"}},
        {"OpenGreenLight", &UIManager::OpenGreenLight, {"GreenLight"}, {"RedLight"}, {"OpenGreenLight"}},
        {"OpenRedLight", &UIManager::OpenRedLight, {"RedLight"}, {"GreenLight"}, {"OpenRedLight"}},
        {"OpenPlayerCountText",
         &UIManager::OpenPlayerCountText,
         {"PlayerCount"},
         {},
         {"OpenPlayerCountText"}},
        {"ClosePlayerCountText",
         &UIManager::ClosePlayerCountText,
         {},
         {"PlayerCount"},
         {"ClosePlayerCountText"}},
        {"OpenKillIndicator", &UIManager::OpenKillIndicator, {"KillIndicator"}, {}, {"OpenKillIndicator"}},
        {"CloseKillIndicator", &UIManager::CloseKillIndicator, {}, {"KillIndicator"}, {"CloseKillIndicator"}},
        {"OpenAllFailWarning",
         &UIManager::OpenAllFailWarning,
         {"AllFailWarning", "warningBloodUI"},
         {},
         {"OpenAllFailWarning", "OpenWarningBloodUI"}},
        {"CloseTutorialUI", &UIManager::CloseTutorialUI, {}, {"TutorialUI"}, {"CloseTutorialUI"}},
        {"OpenMainTutorialUI",
         &UIManager::OpenMainTutorialUI,
         {"mainTutorialUI"},
         {},
         {"OpenMainTutorialUI"}},
        {"CloseMainTutorialUI",
         &UIManager::CloseMainTutorialUI,
         {},
         {"mainTutorialUI"},
         {"CloseMainTutorialUI"}},
        {"OpenMoveRightUI",
         &UIManager::OpenMoveRightUI,
         {"moveRightUI"},
         {"moveLeftUI"},
         {"OpenMoveRightUI"}},
        {"OpenMoveLeftUI", &UIManager::OpenMoveLeftUI, {"moveLeftUI"}, {"moveRightUI"}, {"OpenMoveLeftUI"}},
        {"OpenMoveBottomUI", &UIManager::OpenMoveBottomUI, {"moveBottomUI"}, {}, {"OpenMoveBottomUI"}},
        {"CloseMoveHorizontalUI",
         &UIManager::CloseMoveHorizontalUI,
         {},
         {"moveRightUI", "moveLeftUI"},
         {"CloseMoveHorizontalUI"}},
        {"CloseMoveVerticalUI",
         &UIManager::CloseMoveVerticalUI,
         {},
         {"moveBottomUI"},
         {"CloseMoveVerticalUI"}},
        {"FailResultTextControl(true)",
         [](UIManager& m) { m.FailResultTextControl(true); },
         {"playByTheRulesUI"},
         {},
         {"FailResultTextControl"}},
        {"FailResultTextControl(false)",
         [](UIManager& m) { m.FailResultTextControl(false); },
         {"playerEscapedUI"},
         {},
         {"FailResultTextControl"}},
        {"OpenGunSwitchBtn", &UIManager::OpenGunSwitchBtn, {"PrimaryGunSwitchBtn"}, {}, {"OpenGunSwitchBtn"}},
        {"OpenPrimaryGunSwitchButton",
         &UIManager::OpenPrimaryGunSwitchButton,
         {"PrimaryGunSwitchBtn"},
         {"SecondaryGunSwitchBtn"},
         {"OpenPrimaryGunSwitchButton"}},
        {"OpenSecondaryGunSwitchButton",
         &UIManager::OpenSecondaryGunSwitchButton,
         {"SecondaryGunSwitchBtn"},
         {"PrimaryGunSwitchBtn"},
         {"OpenSecondaryGunSwitchButton"}},
        {"CloseGunSwitchBtn",
         &UIManager::CloseGunSwitchBtn,
         {},
         {"PrimaryGunSwitchBtn"},
         {"CloseGunSwitchBtn"}},
        {"OpenTryAgainButton",
         &UIManager::OpenTryAgainButton,
         {"tryAgainButton"},
         {},
         {"OpenTryAgainButton"}},
        {"OpenNextLevelButton",
         &UIManager::OpenNextLevelButton,
         {"nextLevelButton"},
         {},
         {"OpenNextLevelButton"}},
        {"NextLevelButton", &UIManager::NextLevelButton, {"otherLevelButton"}, {}, {"NextLevelButton"}},
        {"OpenWatchAdButton",
         &UIManager::OpenWatchAdButton,
         {"watchAdButton", "loseItButton"},
         {"tryAgainButton", "nextLevelButton"},
         {"OpenWatchAdButton"}},
        {"CloseWatchAdButton",
         &UIManager::CloseWatchAdButton,
         {},
         {"watchAdButton", "loseItButton"},
         {"CloseWatchAdButton"}},
        {"OpenLoseItButton", &UIManager::OpenLoseItButton, {"loseItButton"}, {}, {"OpenLoseItButton"}},
        {"PlayerEscapedWarning", &UIManager::PlayerEscapedWarning, {}, {}, {"PlayerEscapedWarning"}},
    };
    StartScene();
    std::set<std::string> all;
    for (const auto& [name, field] : kWidgets) {
        all.insert(name);
    }
    for (const ShowHideCase& c : cases) {
        SCOPED_TRACE(c.op);
        SetAll(false);
        engine.GetTrace().ClearCaptured();
        c.call(*ui);
        EXPECT_EQ(ShownWidgets(), c.shows);
        EXPECT_THAT(UiOps(), ElementsAreArray(c.traced));

        SetAll(true);
        c.call(*ui);
        std::set<std::string> expected = all;
        for (const std::string& hidden : c.hides) {
            expected.erase(hidden);
        }
        EXPECT_EQ(ShownWidgets(), expected);
    }
}

struct DelayCase {
    const char* op;
    std::function<void(UIManager&)> call;
    const char* widget;
    double seconds;
    bool shownAfter;
};

TEST_F(UIManagerTest, DelayedStepsLandAfterTheirWaitInGameTime) {
    const std::vector<DelayCase> cases{
        {"OpenWinUI", &UIManager::OpenWinUI, "progressUI", 1.5, true},
        {"OpenFailUI", &UIManager::OpenFailUI, "FailUIBtn", 1.5, true},
        {"OpenFailUI", &UIManager::OpenFailUI, "SkipUIBtn", 1.5, true},
        {"OpenAllFailWarning", &UIManager::OpenAllFailWarning, "AllFailWarning", 2.5, false},
        {"PlayHeadshotAnimation", &UIManager::PlayHeadshotAnimation, "headshotUI", 1.5, false},
    };
    StartScene();
    // Half speed: every wait takes twice as many raw seconds.
    for (const float timeScale : {1.0f, 0.5f}) {
        engine.GetTime().SetTimeScale(timeScale);
        for (const DelayCase& c : cases) {
            SCOPED_TRACE(std::string(c.op) + " / " + c.widget + " at time scale " +
                         std::to_string(timeScale));
            SetAll(false);
            c.call(*ui);
            const bool before = Shown(c.widget);
            EXPECT_NE(before, c.shownAfter) << "not yet";
            Run((c.seconds - 0.1) / timeScale);
            EXPECT_EQ(Shown(c.widget), before);
            Run(0.2 / timeScale);
            EXPECT_EQ(Shown(c.widget), c.shownAfter);
        }
    }
}

TEST_F(UIManagerTest, FailPanelShowsAtOnceAndItsButtonsOnlyLater) {
    StartScene();
    SetAll(false);
    ui->OpenFailUI();
    EXPECT_EQ(ShownWidgets(), (std::set<std::string>{"FailUI"}));
    Run(1.6);
    EXPECT_EQ(ShownWidgets(), (std::set<std::string>{"FailUI", "FailUIBtn", "SkipUIBtn"}));
    ui->CloseFailUI();
    EXPECT_EQ(ShownWidgets(), (std::set<std::string>{"SkipUIBtn"}));
}

TEST_F(UIManagerTest, WinPanelLeadsToTheProgressScreenOncePerCall) {
    StartScene();
    ui->OpenWinUI();
    ui->OpenWinUI();  // a second call runs its own delayed step
    engine.GetTrace().ClearCaptured();
    Run(1.6);
    EXPECT_THAT(UiOps(), ElementsAre("OpenProgressUI", "OpenProgressUI"));
    EXPECT_TRUE(Shown("progressUI"));
}

TEST_F(UIManagerTest, HeadshotBannerShowsOnceAndHidesAfterTheFirstCall) {
    StartScene();
    Widget("headshotUI").SetActive(false);
    ui->PlayHeadshotAnimation();
    Run(0.5);
    ui->PlayHeadshotAnimation();
    Run(0.4);
    ui->PlayHeadshotAnimation();
    Run(0.5);  // 1.4 s after the first call
    EXPECT_TRUE(Shown("headshotUI"));
    Run(0.2);
    EXPECT_FALSE(Shown("headshotUI"));
    // The later calls started no hide of their own: a new showing lasts its full time.
    ui->PlayHeadshotAnimation();
    Run(1.4);
    EXPECT_TRUE(Shown("headshotUI"));
    Run(0.2);
    EXPECT_FALSE(Shown("headshotUI"));
}

TEST_F(UIManagerTest, CorrectButtonFollowsTheWinPanel) {
    StartScene();
    SetAll(false);
    Widget("WinUI").SetActive(true);
    ui->OpenCorrectUI();
    EXPECT_EQ(ShownWidgets(), (std::set<std::string>{"WinUI", "nextLevelButton"}));

    SetAll(false);
    Widget("FailUI").SetActive(true);
    engine.GetTrace().ClearCaptured();
    ui->OpenCorrectUI();
    EXPECT_EQ(ShownWidgets(), (std::set<std::string>{"FailUI", "tryAgainButton"}));
    EXPECT_THAT(UiOps(), ElementsAre("OpenCorrectUI", "OpenTryAgainButton"));
}

TEST_F(UIManagerTest, StatsPanelRoundTripRestoresTheStartScreen) {
    StartScene();
    const std::set<std::string> before = ShownWidgets();
    Widget("InfoPannel").SetActive(false);
    ui->OpenStats();
    ui->CloseStats();
    std::set<std::string> expected = before;
    expected.erase("InfoPannel");
    EXPECT_EQ(ShownWidgets(), expected);
}

TEST_F(UIManagerTest, EscapeMarkersShowTheFirstChildOfTheSlot) {
    StartScene();
    engine.GetTrace().ClearCaptured();
    ui->UpdatePlayerEscapeUI(1);
    EXPECT_TRUE(Widget("mark1").ActiveSelf());
    EXPECT_FALSE(Widget("mark0").ActiveSelf());
    EXPECT_FALSE(Widget("other1").ActiveSelf());
    // No slot there: skipped.
    ui->UpdatePlayerEscapeUI(3);
    ui->UpdatePlayerEscapeUI(-1);
    EXPECT_FALSE(Widget("mark2").ActiveSelf());
    const auto events = Events("ui");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].at("args"), nlohmann::json::array({1}));
}

TEST_F(UIManagerTest, ArgumentsAndTextsReachTheTrace) {
    StartScene();
    engine.GetTrace().ClearCaptured();
    ui->UpdatePlayerCount(4);
    ui->FailResultTextControl(true);
    ui->OpenRedLight();
    const auto events = Events("ui");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].at("op"), "UpdatePlayerCount");
    EXPECT_EQ(events[0].at("args"), nlohmann::json::array({4}));
    EXPECT_EQ(events[1].at("args"), nlohmann::json::array({true}));
    EXPECT_EQ(events[2].at("args"), nlohmann::json::array());
    const auto texts = Events("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].at("widget"), "PlayerCountText");
    EXPECT_EQ(texts[0].at("text"), "4");
}

// The scene is data: a manager with none of its widgets set still runs every
// operation and every delayed step, and still traces them.
TEST(UIManagerWithoutWidgets, EveryOperationIsSkippedQuietly) {
    platform::Engine engine;
    engine.GetTrace().SetCapture(true);
    auto* ui = engine.ActiveScene().CreateObject("UI")->AddComponent<UIManager>();
    engine.Frame(kStep);
    ui->OpenWinUI();
    ui->OpenFailUI();
    ui->OpenAllFailWarning();
    ui->PlayHeadshotAnimation();
    ui->OpenCorrectUI();
    ui->OpenStats();
    ui->CloseStats();
    ui->UpdatePlayerEscapeUI(0);
    ui->UpdatePlayerCount(3);
    ui->UpdateStats();
    for (int i = 0; i < 200; ++i) {
        engine.Frame(kStep);
    }
    std::vector<std::string> ops;
    for (const std::string& line : engine.GetTrace().Captured()) {
        const auto event = nlohmann::json::parse(line);
        if (event.at("k") == "ui") {
            ops.push_back(event.at("op").get<std::string>());
        }
    }
    // The win panel's delayed step still ran and was traced.
    EXPECT_THAT(ops, ::testing::Contains("OpenProgressUI"));
    EXPECT_THAT(ops, ::testing::Contains("UpdatePlayerEscapeUI"));
}

}  // namespace
