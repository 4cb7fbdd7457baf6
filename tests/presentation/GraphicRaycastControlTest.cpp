#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "level/GameTypes.h"
#include "level/GeneralManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Widget.h"
#include "presentation/GraphicRaycastControl.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "weapons/Scope.h"

using game::GameState;
using game::GeneralManager;
using game::GraphicRaycastControl;
using game::Scope;
using game::SoundManager;
using game::UIManager;

namespace {

constexpr double kStep = 1.0 / 60;

// A level in play on an 800 x 600 screen: a play-time overlay covering the
// left half, a gun-switch button (tagged "SwitchButton") on top of it at
// (200, 300), a plain label in front of a second switch button at
// (200, 100), and nothing at all on the right half.
class TouchFilterTest : public ::testing::Test {
protected:
    TouchFilterTest() {
        engine.SetScreenSize({800.0f, 600.0f});
        engine.GetTrace().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
        input = engine.AddSystem(std::make_unique<platform::Input>());

        platform::GameObject* canvas = Scene().CreateObject("Canvas");
        canvas->AddComponent<platform::Canvas>();
        Box("Overlay", canvas, {200.0f, 300.0f}, {400.0f, 600.0f});
        Box("SwitchBtn", canvas, {200.0f, 300.0f}, {100.0f, 100.0f})->SetTag("SwitchButton");
        Box("CoveredSwitch", canvas, {200.0f, 100.0f}, {100.0f, 100.0f})->SetTag("SwitchButton");
        Box("Label", canvas, {200.0f, 100.0f}, {100.0f, 100.0f});

        ui = Scene().CreateObject("UI")->AddComponent<UIManager>();
        ui->TutorialUI = Scene().CreateObject("TutorialUI");

        Scene().BeginBatch();
        auto* sounds = Scene().CreateObject("Sounds")->AddComponent<SoundManager>();
        platform::ReadFields(
            *sounds, {{"sounds.name", {"MachinegunMid"}}, {"sounds.Clip", {"mg.wav"}}, {"sounds.loop", {1}}},
            {"test", "/", nullptr, true});
        Scene().EndBatch();
        soundManager = sounds;

        manager = Scene().CreateObject("GeneralManager")->AddComponent<GeneralManager>();
        manager->_uiManager = ui;
        scope = Scene().CreateObject("Scope")->AddComponent<Scope>();
        filter = Scene().CreateObject("EventSystem")->AddComponent<GraphicRaycastControl>();
        engine.Frame(kStep);  // every Start: the level now waits in Pause
    }

    platform::Scene& Scene() { return engine.ActiveScene(); }
    platform::GameObject* Box(const char* name, platform::GameObject* parent, platform::Vec2 centre,
                              platform::Vec2 size) {
        platform::GameObject* object = Scene().CreateObject(name, parent);
        auto* widget = object->AddComponent<platform::Widget>();
        widget->anchorMin = widget->anchorMax = {0.0f, 0.0f};
        widget->anchoredPosition = centre;
        widget->sizeDelta = size;
        object->AddComponent<platform::Image>();
        return object;
    }
    void StartPlay() {
        manager->DeveloperInstantGameStart();
        ASSERT_EQ(manager->CurrentState(), GameState::Play);
        engine.Frame(kStep);
    }
    // One frame with a press (and optionally its release) fed before it.
    void Press(platform::Vec2 at, bool releaseInSameFrame = false) {
        input->PointerDown(at);
        if (releaseInSameFrame) {
            input->PointerUp();
        }
        engine.Frame(kStep);
    }
    void Move(platform::Vec2 to) {
        input->PointerMove(to);
        engine.Frame(kStep);
    }
    void Release() {
        input->PointerUp();
        engine.Frame(kStep);
    }
    int UiOpCount(const std::string& op) {
        int count = 0;
        for (const std::string& line : engine.GetTrace().Captured()) {
            const auto event = nlohmann::json::parse(line);
            count += event.at("k") == "ui" && event.at("op") == op ? 1 : 0;
        }
        return count;
    }
    bool MachinegunPlaying() { return soundManager->sounds.at(0).source->IsPlaying(); }

    platform::Engine engine;
    platform::Input* input = nullptr;
    UIManager* ui = nullptr;
    SoundManager* soundManager = nullptr;
    GeneralManager* manager = nullptr;
    Scope* scope = nullptr;
    GraphicRaycastControl* filter = nullptr;

    const platform::Vec2 onSwitch{200.0f, 300.0f};
    const platform::Vec2 onOverlay{100.0f, 500.0f};
    const platform::Vec2 onLabelOverSwitch{200.0f, 100.0f};
    const platform::Vec2 onNothing{600.0f, 300.0f};
};

TEST_F(TouchFilterTest, PressesDecideByTheFrontMostWidgetAndReleasesClear) {
    StartPlay();
    struct Case {
        const char* where;
        platform::Vec2 at;
        bool startingFlag;
        bool whileHeld;
    };
    const std::vector<Case> cases{
        {"switch button", onSwitch, true, false},
        {"overlay", onOverlay, false, true},
        // Only the front-most widget counts, not a tagged one behind it.
        {"label over a switch button", onLabelOverSwitch, false, true},
        // Nothing under the finger: the flag is left as it was.
        {"nothing", onNothing, false, false},
        {"nothing, flag set", onNothing, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        scope->waitRaycast = c.startingFlag;
        Press(c.at);
        EXPECT_EQ(scope->waitRaycast, c.whileHeld);
        engine.Frame(kStep);
        EXPECT_EQ(scope->waitRaycast, c.whileHeld) << "held";
        Release();
        EXPECT_FALSE(scope->waitRaycast);
    }
}

TEST_F(TouchFilterTest, PressOnTheSwitchButtonStaysInertWhenTheFingerMovesOntoTheView) {
    StartPlay();
    Press(onSwitch);
    Move(onOverlay);
    Move(onNothing);
    EXPECT_FALSE(scope->waitRaycast);
    Release();
    EXPECT_FALSE(scope->waitRaycast);
}

TEST_F(TouchFilterTest, PressAndReleaseInOneFrameLeaveTheFlagFalse) {
    StartPlay();
    Press(onOverlay, /*releaseInSameFrame=*/true);
    EXPECT_FALSE(scope->waitRaycast);
}

TEST_F(TouchFilterTest, EveryReleaseStopsTheSustainedFireSound) {
    StartPlay();
    soundManager->Play("MachinegunMid");
    Press(onSwitch);
    ASSERT_TRUE(MachinegunPlaying());
    Release();
    EXPECT_FALSE(MachinegunPlaying());
}

TEST_F(TouchFilterTest, OutsidePlayWithTouchOnlyNothingChangesAndTheHintWaits) {
    // Paused (before the start) and then in play with touch disabled.
    for (const bool inPlay : {false, true}) {
        SCOPED_TRACE(inPlay ? "touch disabled" : "paused");
        if (inPlay) {
            manager->DeveloperInstantGameStart();
            manager->DisableTouch();
        }
        scope->waitRaycast = true;
        soundManager->Play("MachinegunMid");
        Press(onSwitch);
        EXPECT_TRUE(scope->waitRaycast);
        Release();
        EXPECT_TRUE(scope->waitRaycast);
        EXPECT_TRUE(MachinegunPlaying());
        EXPECT_TRUE(ui->TutorialUI->ActiveSelf());
        EXPECT_FALSE(filter->TutorialUIClosed());
    }
    // The first frame of play with touch on closes the hint, once.
    manager->EnableTouch();
    for (int i = 0; i < 5; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_FALSE(ui->TutorialUI->ActiveSelf());
    EXPECT_EQ(UiOpCount("CloseTutorialUI"), 1);
}

}  // namespace
