#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "support/Recorder.h"

using platform::Engine;
using platform::GameObject;
using platform::Ref;
using testing_support::Recorder;

namespace {

// A manager that keeps its one live object in a static, as the game's do.
class Manager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Manager)
    static inline Ref<Manager> Instance;
    void Awake() override {
        if (Instance) {
            GetScene().Destroy(&GetGameObject());
            return;
        }
        Instance = this;
    }
    int updates = 0;
    void Update() override { ++updates; }
};

class LifetimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Recorder::Journal().clear();
        Manager::Instance.Reset();
    }
    Engine engine;
    platform::Scene& scene = engine.ActiveScene();
};

TEST_F(LifetimeTest, DestructionWaitsForTheEndOfTheFrame) {
    GameObject* object = scene.CreateObject("doomed");
    auto* r = object->AddComponent<Recorder>();
    Ref<GameObject> objectRef(object);
    Ref<Recorder> componentRef(r);
    engine.Frame(0.1);
    Recorder::Journal().clear();
    scene.Destroy(object);
    EXPECT_TRUE(objectRef);  // still there until the frame ends
    engine.Frame(0.1);
    EXPECT_FALSE(objectRef);
    EXPECT_FALSE(componentRef);
    // A pending destruction runs no more frame hooks, only the goodbyes.
    EXPECT_EQ(Recorder::Journal(), (std::vector<std::string>{"r.OnDisable", "r.OnDestroy"}));
}

TEST_F(LifetimeTest, DelayedDestructionCountsGameTime) {
    GameObject* object = scene.CreateObject("later");
    Ref<GameObject> ref(object);
    scene.Destroy(object, 1.0);
    for (int i = 0; i < 9; ++i) {
        engine.Frame(0.1);
    }
    EXPECT_TRUE(ref);
    engine.Frame(0.1);
    EXPECT_FALSE(ref);
}

TEST_F(LifetimeTest, DestroyingAParentTakesItsChildrenAndTheirRefs) {
    GameObject* parent = scene.CreateObject("parent");
    GameObject* child = scene.CreateObject("child", parent);
    GameObject* keeper = scene.CreateObject("keeper");
    Ref<GameObject> childRef(child);
    scene.Destroy(parent);
    engine.Frame(0.1);
    EXPECT_FALSE(childRef);
    EXPECT_EQ(scene.Objects().size(), 1u);
    EXPECT_EQ(scene.Objects().front().get(), keeper);
}

TEST_F(LifetimeTest, DestroyingOneComponentLeavesTheRest) {
    GameObject* object = scene.CreateObject("o");
    auto* a = object->AddComponent<Recorder>();
    auto* b = object->AddComponent<Recorder>();
    scene.Destroy(a);
    engine.Frame(0.1);
    ASSERT_EQ(object->Components().size(), 1u);
    EXPECT_EQ(object->Components().front().get(), b);
}

TEST_F(LifetimeTest, InstanceReadsEmptyAfterItsSceneIsUnloaded) {
    engine.Scenes().RegisterScene(1, "game",
                                  [](platform::Scene& s) { s.CreateObject("m")->AddComponent<Manager>(); });
    engine.Scenes().RegisterScene(2, "empty", nullptr);
    engine.Scenes().LoadSceneNow(1);
    ASSERT_TRUE(Manager::Instance);
    Ref<Manager> first = Manager::Instance;
    engine.Scenes().LoadScene(1);
    engine.Frame(0.1);
    // The reloaded scene's manager found the static empty and took over.
    EXPECT_FALSE(first);
    ASSERT_TRUE(Manager::Instance);
    EXPECT_FALSE(Manager::Instance == first);
    engine.Scenes().LoadScene(2);
    engine.Frame(0.1);
    EXPECT_FALSE(Manager::Instance);
}

TEST_F(LifetimeTest, ARunsAdditionsToASceneComeAfterItsOwnObjectsAtEveryLoadOfThatSceneOnly) {
    engine.Scenes().RegisterScene(1, "game", [](platform::Scene& s) { s.CreateObject("level"); });
    engine.Scenes().RegisterScene(2, "other", [](platform::Scene& s) { s.CreateObject("else"); });
    engine.Scenes().AddToScene(1, [](platform::Scene& s) { s.CreateObject("tool"); });
    auto names = [this] {
        std::vector<std::string> found;
        for (const auto& object : engine.ActiveScene().Objects()) {
            found.push_back(object->Name());
        }
        return found;
    };
    for (int load : {1, 2, 1}) {
        SCOPED_TRACE(load);
        engine.Scenes().LoadSceneNow(load);
        const std::vector<std::string> expected =
            load == 1 ? std::vector<std::string>{"level", "tool"} : std::vector<std::string>{"else"};
        EXPECT_EQ(names(), expected);
    }
}

TEST_F(LifetimeTest, ADuplicateManagerRemovedInAwakeNeverRuns) {
    scene.CreateObject("m1")->AddComponent<Manager>();
    auto* second = scene.CreateObject("m2")->AddComponent<Manager>();
    Ref<Manager> secondRef(second);
    engine.Frame(0.1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(Manager::Instance->updates, 1);
}

TEST_F(LifetimeTest, FindSkipsHiddenAndDyingObjects) {
    GameObject* hidden = scene.CreateObject("x");
    hidden->SetActive(false);
    GameObject* dying = scene.CreateObject("x");
    dying->AddComponent<Recorder>();
    scene.Destroy(dying);
    GameObject* live = scene.CreateObject("x");
    live->AddComponent<Recorder>();
    EXPECT_EQ(scene.Find("x"), live);
    EXPECT_EQ(scene.Find("x", true), hidden);
    EXPECT_EQ(scene.FindObjectOfType<Recorder>(), live->GetComponent<Recorder>());
}

TEST_F(LifetimeTest, ReachingThroughAnEmptyRefStopsWithAMessage) {
    auto* manager = scene.CreateObject("m")->AddComponent<Manager>();
    Ref<Manager> ref(manager);
    scene.Destroy(&manager->GetGameObject());
    engine.Frame(0.1);
    EXPECT_DEATH(ref->updates++, "empty Ref .*its object was destroyed");
    EXPECT_DEATH((*Ref<Manager>()).updates++, "empty Ref .*never set");
}

// Counts the end-of-frame steps it sees.
class FrameCounter : public platform::EngineSystem {
public:
    void EndFrame(Engine&) override { ++ends; }
    int ends = 0;
};

TEST_F(LifetimeTest, ASceneThatFailsToBuildMidGameLeavesAnEmptySceneAndTheFrameFinishes) {
    std::ostringstream trace;
    engine.GetTrace().SetSink(&trace);
    engine.GetLog().SetCapture(true);
    auto* counter = engine.AddSystem(std::make_unique<FrameCounter>());
    engine.Scenes().RegisterScene(4, "broken", [](platform::Scene& built) {
        built.CreateObject("half")->AddComponent<Recorder>();
        throw platform::DataError("scenes/broken.json", "/objects/1/components/0",
                                  "no component type named 'Nope'");
    });
    scene.CreateObject("old")->AddComponent<Recorder>();
    engine.Scenes().LoadScene(4);
    ASSERT_NO_THROW(engine.Frame(0.1));

    EXPECT_EQ(engine.ActiveScene().BuildIndex(), 4);
    EXPECT_TRUE(engine.ActiveScene().Objects().empty()) << "what was built of the scene stayed";
    EXPECT_EQ(counter->ends, 1) << "the frame did not finish";
    const std::string line =
        "Scene 4 could not be built: scenes/broken.json: /objects/1/components/0: no component type named "
        "'Nope'";
    EXPECT_EQ(engine.GetLog().CountCaptured(line), 1);
    EXPECT_NE(trace.str().find(line), std::string::npos) << "the trace was not flushed: " << trace.str();
    engine.Frame(0.1);
    EXPECT_EQ(counter->ends, 2);
}

}  // namespace
