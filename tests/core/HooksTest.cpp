#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "support/Recorder.h"

using platform::Engine;
using platform::Routine;
using platform::WaitForSeconds;
using testing_support::Recorder;

namespace {

class Waiter : public Recorder {
public:
    FREEZESHOT_COMPONENT(Waiter)
    void Start() override {
        Recorder::Start();
        StartRoutine(Run());
    }
    Routine Run() {
        co_await platform::NextFrame{};
        Note("Resumed");
    }
};

// Components that override only some of the per-frame hooks.
class StartOnly : public platform::Component {
public:
    FREEZESHOT_COMPONENT(StartOnly)
    void Start() override { Recorder::Journal().push_back(Name() + ".Start"); }
};

class LateOnly : public platform::Component {
public:
    FREEZESHOT_COMPONENT(LateOnly)
    int ExecutionOrder() const override { return -1; }
    void LateUpdate() override { Recorder::Journal().push_back(Name() + ".LateUpdate"); }
};

class HooksTest : public ::testing::Test {
protected:
    void SetUp() override { Recorder::Journal().clear(); }
    std::vector<std::string>& journal = Recorder::Journal();
    Engine engine;
    platform::Scene& scene = engine.ActiveScene();
};

TEST_F(HooksTest, AwakeAndOnEnableRunAtCreationStartBeforeTheFirstUpdate) {
    auto* r = scene.CreateObject("a")->AddComponent<Recorder>();
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Awake", "r.OnEnable"}));
    journal.clear();
    engine.Frame(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.Start", "r.Update", "r.LateUpdate"}));
    EXPECT_TRUE(r->Started());
}

TEST_F(HooksTest, UpdateThenResumedRoutinesThenLateUpdate) {
    auto* w = scene.CreateObject("w")->AddComponent<Waiter>();
    w->label = "w";
    engine.Frame(0.1);  // Start begins the wait
    journal.clear();
    engine.Frame(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"w.Update", "w.Resumed", "w.LateUpdate"}));
}

TEST_F(HooksTest, ExecutionOrderThenCreationOrder) {
    const std::vector<std::pair<std::string, int>> made = {{"late", 5}, {"first", -3}, {"a", 0}, {"b", 0}};
    for (const auto& [label, order] : made) {
        auto* r = scene.CreateObject(label)->AddComponent<Recorder>();
        r->label = label;
        r->order = order;
    }
    journal.clear();
    engine.Frame(0.1);
    std::vector<std::string> updates;
    for (const auto& line : journal) {
        if (line.ends_with(".Update")) {
            updates.push_back(line);
        }
    }
    EXPECT_EQ(updates, (std::vector<std::string>{"first.Update", "a.Update", "b.Update", "late.Update"}));
}

TEST_F(HooksTest, ComponentsWithSomeHooksKeepTheirPlaceInEachLoop) {
    scene.CreateObject("s")->AddComponent<StartOnly>();
    scene.CreateObject("r")->AddComponent<Recorder>();
    scene.CreateObject("l")->AddComponent<LateOnly>();
    journal.clear();
    engine.Frame(0.1);
    EXPECT_EQ(journal,
              (std::vector<std::string>{"s.Start", "r.Start", "r.Update", "l.LateUpdate", "r.LateUpdate"}));
}

TEST_F(HooksTest, HiddenObjectsRunNoHooksAndStartWhenShown) {
    auto* object = scene.CreateObject("h");
    auto* r = object->AddComponent<Recorder>();
    object->SetActive(false);
    engine.Frame(0.1);
    EXPECT_FALSE(r->Started());
    journal.clear();
    object->SetActive(true);
    engine.Frame(0.1);
    EXPECT_EQ(journal, (std::vector<std::string>{"r.OnEnable", "r.Start", "r.Update", "r.LateUpdate"}));
}

TEST_F(HooksTest, HidingAParentDisablesItsChildrenOnce) {
    auto* parent = scene.CreateObject("p");
    auto* child = scene.CreateObject("c", parent);
    child->AddComponent<Recorder>()->label = "c";
    child->SetActive(false);
    journal.clear();
    parent->SetActive(false);  // the child was hidden already
    EXPECT_TRUE(journal.empty());
    child->SetActive(true);  // still hidden by its parent
    EXPECT_TRUE(journal.empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    parent->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"c.OnEnable"}));
}

class Thrower : public Recorder {
public:
    FREEZESHOT_COMPONENT(Thrower)
    void Update() override { throw std::runtime_error("boom"); }
};

TEST_F(HooksTest, AnExceptionInAHookIsLoggedAndTheFrameGoesOn) {
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsole(nullptr);
    scene.CreateObject("t")->AddComponent<Thrower>();
    scene.CreateObject("r")->AddComponent<Recorder>();
    journal.clear();
    engine.Frame(0.1);
    EXPECT_EQ(engine.GetLog().CountCaptured("Exception in Thrower.Update: boom"), 1);
    EXPECT_NE(std::find(journal.begin(), journal.end(), "r.Update"), journal.end());
}

// Bad data met by a hook or by a routine stops the program after the frame
// (the engine keeps the first); any other failure is only logged.
class LateThrower : public platform::Component {
public:
    FREEZESHOT_COMPONENT(LateThrower)
    bool data = false;
    bool inRoutine = false;
    bool thrown = false;
    void Start() override {
        if (inRoutine) {
            StartRoutine(Run());
        }
    }
    void Update() override {
        if (!inRoutine && !thrown) {
            Throw();
        }
    }
    Routine Run() {
        co_await platform::NextFrame{};
        Throw();
    }
    void Throw() {
        thrown = true;
        if (data) {
            throw platform::DataError("t.json", "/objects/0", "bad");
        }
        throw std::runtime_error("boom");
    }
};

TEST_F(HooksTest, BadDataFromAHookOrARoutineIsKeptForTheProgramOtherFailuresOnlyLogged) {
    struct Case {
        bool inRoutine;
        bool data;
        const char* logged;
    };
    for (const Case& c :
         {Case{false, false, "Exception in LateThrower.Update: boom"},
          Case{false, true, "Exception in LateThrower.Update: t.json: /objects/0: bad"},
          Case{true, false, "Exception in a routine of LateThrower: boom"},
          Case{true, true, "Exception in a routine of LateThrower: t.json: /objects/0: bad"}}) {
        SCOPED_TRACE(c.logged);
        Engine local;
        local.GetLog().SetCapture(true);
        local.GetLog().SetConsole(nullptr);
        auto* thrower = local.ActiveScene().CreateObject("t")->AddComponent<LateThrower>();
        thrower->inRoutine = c.inRoutine;
        thrower->data = c.data;
        local.Frame(0.1);
        local.Frame(0.1);
        EXPECT_EQ(local.GetLog().CountCaptured(c.logged), 1);
        EXPECT_EQ(local.DataFailure().has_value(), c.data);
    }
}

}  // namespace
