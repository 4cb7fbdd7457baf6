#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/ClickBinding.h"
#include "platform/ui/OperationRegistry.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiPointerSystem.h"
#include "platform/ui/UiRaycast.h"
#include "platform/ui/Widget.h"

using namespace platform;

namespace {

// Stands in for a game manager: every operation writes into `calls`.
class Switchboard : public Component {
public:
    FREEZESHOT_COMPONENT(Switchboard)
    void ManualGameStart() { calls.push_back("start"); }
    void AddCoins(int coins) { calls.push_back("coins " + std::to_string(coins)); }
    void SetSpeed(float speed) { calls.push_back("speed " + std::to_string(speed)); }
    void Say(const std::string& text) { calls.push_back("say " + text); }
    std::vector<std::string> calls;
};

class ButtonTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        RegisterUiComponents();
        ComponentRegistry::Instance().Register<Switchboard>();
        auto& ops = OperationRegistry::Instance();
        ops.Register<Switchboard>("ManualGameStart", &Switchboard::ManualGameStart);
        ops.Register<Switchboard>("AddCoins", &Switchboard::AddCoins);
        ops.Register<Switchboard>("SetSpeed", &Switchboard::SetSpeed);
        ops.Register<Switchboard>("Say", &Switchboard::Say);
        // Shows whichever of the two switch buttons is hidden, hides the other.
        ops.Register("Switchboard", "Swap", [](Component& c) {
            for (const char* name : {"ToSecond", "ToMain"}) {
                if (GameObject* button = c.GetScene().Find(name, true)) {
                    button->SetActive(!button->ActiveSelf());
                }
            }
        });
        // An operation that tears down what later bindings point at.
        ops.Register("Switchboard", "DestroyOthers", [](Component& c) {
            if (GameObject* other = c.GetScene().Find("Other")) {
                c.GetScene().Destroy(other);
            }
        });
    }
    void SetUp() override {
        engine.SetScreenSize({800.0f, 600.0f});
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsole(nullptr);
    }
    void Load(const std::string& text) {
        ObjectBuilder(scene, resources).LoadScene(nlohmann::json::parse(text), "menu.json");
    }
    int Warnings() {
        int count = 0;
        for (const auto& line : engine.GetLog().Captured()) {
            count += line.level == LogLevel::Warning ? 1 : 0;
        }
        return count;
    }

    Engine engine;
    Scene& scene = engine.ActiveScene();
    Resources resources{"/nonexistent"};
};

constexpr const char* kMenu = R"({"format": 1, "objects": [
    {"name": "Managers", "components": [{"type": "Switchboard"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "PlayButton", "components": [
            {"type": "Widget", "fields": {"sizeDelta": [200, 80]}},
            {"type": "Image"},
            {"type": "Button"},
            {"type": "ClickBinding", "fields": {"target": "Managers", "component": "Switchboard",
                                               "operation": "AddCoins", "argument": "25"}},
            {"type": "ClickBinding", "fields": {"target": "Managers", "component": "Switchboard",
                                               "operation": "ManualGameStart"}}],
         "children": [{"name": "Label", "components": [
            {"type": "Widget", "fields": {"sizeDelta": [100, 40]}}, {"type": "Text", "fields": {"text": "Play"}}]}]}]}]})";

TEST_F(ButtonTest, TapRunsTheDataBindingsInOrderWithTheirArguments) {
    Load(kMenu);
    auto* board = scene.Find("Managers")->GetComponent<Switchboard>();
    // The label in front of the button passes the tap up to it.
    const UiPress press = UiPressAt(scene, {400.0f, 300.0f});
    EXPECT_EQ(press.hit->Name(), "Label");
    ASSERT_NE(press.button, nullptr);
    EXPECT_EQ(press.button->Name(), "PlayButton");
    EXPECT_TRUE(press.clicked);
    EXPECT_EQ(board->calls, (std::vector<std::string>{"coins 25", "start"}));
    EXPECT_EQ(Warnings(), 0);
}

TEST_F(ButtonTest, NothingRunsUnlessTheButtonIsInteractableEnabledAndShown) {
    Load(kMenu);
    auto* board = scene.Find("Managers")->GetComponent<Switchboard>();
    auto* button = scene.Find("PlayButton")->GetComponent<Button>();

    button->SetInteractable(false);
    const UiPress blocked = UiPressAt(scene, {400.0f, 300.0f});
    EXPECT_EQ(blocked.button, button);  // the tap stops at it all the same
    EXPECT_FALSE(blocked.clicked);
    button->SetInteractable(true);

    button->SetEnabled(false);
    EXPECT_FALSE(button->Click());
    button->SetEnabled(true);

    scene.Find("Canvas")->SetActive(false);
    EXPECT_FALSE(button->Click());
    EXPECT_EQ(UiPressAt(scene, {400.0f, 300.0f}).hit, nullptr);
    EXPECT_TRUE(board->calls.empty());
}

TEST_F(ButtonTest, ThePressShowsWhileTheFingerStaysOnTheButton) {
    Load(kMenu);
    auto* input = engine.AddSystem(std::make_unique<Input>());
    engine.AddSystem(std::make_unique<UiPointerSystem>());
    engine.GetTrace().SetCapture(true);
    auto* board = scene.Find("Managers")->GetComponent<Switchboard>();
    const auto* button = scene.Find("PlayButton")->GetComponent<Button>();
    const Vec2 on{400.0f, 300.0f};
    const Vec2 off{20.0f, 20.0f};
    struct Step {
        const char* what;
        std::function<void()> feed;
        bool pressed;
        std::size_t calls;
    };
    const std::vector<Step> steps = {
        {"down on the button", [&] { input->PointerDown(on); }, true, 0},
        {"held there", [] {}, true, 0},
        {"dragged off", [&] { input->PointerMove(off); }, false, 0},
        {"dragged back", [&] { input->PointerMove(on); }, true, 0},
        {"released on it", [&] { input->PointerUp(); }, false, 2},
        {"down beside it", [&] { input->PointerDown(off); }, false, 2},
        {"dragged onto it", [&] { input->PointerMove(on); }, false, 2},
        {"released there", [&] { input->PointerUp(); }, false, 2},
        {"a quick click, down and up between two frames",
         [&] {
             input->PointerDown(on, PointerKind::Mouse);
             input->PointerUp();
         },
         false, 4},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.feed();
        engine.Frame(1.0 / 60);
        EXPECT_EQ(button->Pressed(), step.pressed);
        EXPECT_EQ(board->calls.size(), step.calls);
    }
    // The look is not behaviour: nothing of it reaches the trace.
    for (const std::string& line : engine.GetTrace().Captured()) {
        EXPECT_EQ(line.find("ressed"), std::string::npos) << line;
    }
}

// Two buttons in one place that swap on a click, as a gun switch and its
// way back do, each with the same key.
constexpr const char* kSwitch = R"({"format": 1, "objects": [
    {"name": "Managers", "components": [{"type": "Switchboard"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "ToSecond", "components": [
            {"type": "Widget", "fields": {"sizeDelta": [200, 80]}}, {"type": "Image"},
            {"type": "Button", "fields": {"shortcut": "Q"}},
            {"type": "ClickBinding", "fields": {"target": "Managers", "component": "Switchboard",
                                               "operation": "Say", "argument": "second"}},
            {"type": "ClickBinding", "fields": {"target": "Managers", "component": "Switchboard",
                                               "operation": "Swap"}}]},
        {"name": "ToMain", "active": false, "components": [
            {"type": "Widget", "fields": {"sizeDelta": [200, 80]}}, {"type": "Image"},
            {"type": "Button", "fields": {"shortcut": "Q"}},
            {"type": "ClickBinding", "fields": {"target": "Managers", "component": "Switchboard",
                                               "operation": "Say", "argument": "main"}},
            {"type": "ClickBinding", "fields": {"target": "Managers", "component": "Switchboard",
                                               "operation": "Swap"}}]}]}]})";

TEST_F(ButtonTest, AShortcutKeyClicksTheShownButtonOncePerPressAndWaitsOutAPause) {
    Load(kSwitch);
    auto* input = engine.AddSystem(std::make_unique<Input>());
    engine.AddSystem(std::make_unique<UiPointerSystem>());
    auto* board = scene.Find("Managers")->GetComponent<Switchboard>();
    struct Step {
        const char* what;
        std::function<void()> feed;
        std::vector<std::string> calls;
    };
    const std::vector<Step> steps = {
        {"Q down", [&] { input->KeyDown("Q"); }, {"say second"}},
        {"Q held", [] {}, {"say second"}},
        {"Q up and down again",
         [&] {
             input->KeyUp("Q");
             input->KeyDown("Q");
         },
         {"say second", "say main"}},
        {"another key",
         [&] {
             input->KeyUp("Q");
             input->KeyDown("W");
         },
         {"say second", "say main"}},
        {"Q behind a pause",
         [&] {
             engine.RequestPause(true);
             input->KeyDown("Q");
         },
         {"say second", "say main"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.feed();
        engine.Frame(1.0 / 60);
        EXPECT_EQ(board->calls, step.calls);
    }
}

TEST_F(ButtonTest, WidgetInFrontSwallowsTheTap) {
    Load(kMenu);
    GameObject* overlay = scene.CreateObject("Overlay", scene.Find("Canvas"));
    overlay->AddComponent<Widget>()->raycastTarget = true;
    overlay->GetComponent<Widget>()->sizeDelta = {800.0f, 600.0f};
    const UiPress press = UiPressAt(scene, {400.0f, 300.0f});
    EXPECT_EQ(press.hit->Name(), "Overlay");
    EXPECT_EQ(press.button, nullptr);
    EXPECT_TRUE(scene.Find("Managers")->GetComponent<Switchboard>()->calls.empty());
}

TEST_F(ButtonTest, ArgumentsReachEachOperationAsItsOwnType) {
    GameObject* object = scene.CreateObject("Board");
    auto* board = object->AddComponent<Switchboard>();
    auto* button = object->AddComponent<Button>();
    // No target: the button's own object.
    button->AddBinding(nullptr, "Switchboard", "SetSpeed", "1.5");
    button->AddBinding(nullptr, "Switchboard", "Say", "hi there");
    button->AddBinding(object, "Switchboard", "AddCoins", "x7");  // not a number: the default
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(board->calls, (std::vector<std::string>{"speed 1.500000", "say hi there", "coins 0"}));
}

TEST_F(ButtonTest, BrokenBindingsWarnAndTheRestStillRun) {
    GameObject* object = scene.CreateObject("Board");
    auto* board = object->AddComponent<Switchboard>();
    GameObject* other = scene.CreateObject("Other");
    auto* otherBoard = other->AddComponent<Switchboard>();
    auto* button = scene.CreateObject("Button")->AddComponent<Button>();
    button->AddBinding(object, "Widget", "ManualGameStart");       // no such component there
    button->AddBinding(object, "Switchboard", "NoSuchOperation");  // nobody registered it
    button->AddBinding(object, "Switchboard", "DestroyOthers");    // kills the next target
    button->AddBinding(other, "Switchboard", "ManualGameStart");   // target going away
    button->AddBinding(object, "Switchboard", "ManualGameStart")->SetEnabled(false);  // switched off
    button->AddBinding(object, "Switchboard", "Say", "done");

    EXPECT_TRUE(button->Click());
    EXPECT_EQ(board->calls, (std::vector<std::string>{"say done"}));
    EXPECT_TRUE(otherBoard->calls.empty());
    EXPECT_EQ(Warnings(), 3);

    // Once the frame ends the target is gone for good, and its Ref with it.
    engine.Frame(1.0 / 60.0);
    EXPECT_TRUE(button->Click());
    EXPECT_EQ(Warnings(), 6);
    EXPECT_EQ(board->calls.back(), "say done");
}

}  // namespace
