#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsFixture.h"

namespace platform::testing {
namespace {

using TriggerTest = PhysicsFixture;

enum class Mover { Collider, KinematicBody, ChildOfKinematicBody, DynamicBody };

struct CrossingCase {
    const char* name;
    Mover mover;
    bool moverIsTrigger;
    bool finishIsTrigger;
    int expectedEnters;  // per side, after crossing the finish and coming back
};

// A runner crosses a finish volume at 0.2 m a frame and comes back (a dynamic
// runner only crosses once), so each side should see one enter per crossing.
TEST(TriggerCrossingTest, OneEnterPerNewOverlapOnBothSides) {
    const CrossingCase cases[] = {
        {"two triggers, no bodies", Mover::Collider, true, true, 2},
        {"kinematic trigger, fixed trigger", Mover::KinematicBody, true, true, 2},
        {"kinematic solid, fixed trigger", Mover::KinematicBody, false, true, 2},
        {"trigger, fixed solid", Mover::Collider, true, false, 2},
        {"trigger on a child of a kinematic body", Mover::ChildOfKinematicBody, true, true, 2},
        {"dynamic solid through a trigger", Mover::DynamicBody, false, true, 1},
        {"two solids never trigger", Mover::KinematicBody, false, false, 0},
    };
    for (const CrossingCase& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        engine.AddSystem(std::make_unique<PhysicsSystem>());
        Scene& scene = engine.ActiveScene();

        GameObject* finish = scene.CreateObject("Finish");
        finish->SetTag("Finish");
        finish->GetTransform().SetPosition(Vec3(0, 1, 10));
        auto* finishBox = finish->AddComponent<BoxCollider>();
        finishBox->SetSize(Vec3(10, 2, 1));
        finishBox->SetTrigger(c.finishIsTrigger);
        auto* atFinish = finish->AddComponent<TriggerRecorder>();

        GameObject* runner = scene.CreateObject("Runner");
        runner->GetTransform().SetPosition(Vec3(0, 1, -5));
        GameObject* holder = runner;
        if (c.mover == Mover::ChildOfKinematicBody) {
            holder = scene.CreateObject("RunnerTrigger", runner);
        }
        auto* capsule = holder->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
        capsule->SetTrigger(c.moverIsTrigger);
        auto* atHolder = holder->AddComponent<TriggerRecorder>();
        TriggerRecorder* atRunner = holder != runner ? runner->AddComponent<TriggerRecorder>() : nullptr;
        if (c.mover != Mover::Collider) {
            auto* body = runner->AddComponent<Rigidbody>();
            body->SetKinematic(c.mover != Mover::DynamicBody);
            body->SetUseGravity(false);
            if (c.mover == Mover::DynamicBody) {
                body->SetVelocity(Vec3(0, 0, 12));
            }
        }

        for (int frame = 0; frame < 300; ++frame) {
            if (c.mover != Mover::DynamicBody) {
                const float z = frame < 150 ? -5.0f + 0.2f * frame : 25.0f - 0.2f * (frame - 150);
                runner->GetTransform().SetPosition(Vec3(0, 1, z));
            }
            engine.Frame(1.0 / 60.0);
            if (frame == 140) {
                EXPECT_EQ(static_cast<int>(atFinish->entered.size()), std::min(1, c.expectedEnters))
                    << "the first crossing counts once, for as long as it lasts";
            }
        }
        EXPECT_EQ(static_cast<int>(atFinish->entered.size()), c.expectedEnters);
        EXPECT_EQ(static_cast<int>(atHolder->entered.size()), c.expectedEnters);
        for (const std::string& name : atFinish->entered) {
            EXPECT_EQ(name, holder->Name());
        }
        for (const std::string& name : atHolder->entered) {
            EXPECT_EQ(name, "Finish");
        }
        if (atRunner != nullptr) {
            EXPECT_EQ(static_cast<int>(atRunner->entered.size()), c.expectedEnters)
                << "the body's object hears of its child collider's overlaps";
        }
    }
}

// Writes what its object hears into a log that every CallLog of a scene shares.
class CallLog : public Component {
public:
    FREEZESHOT_COMPONENT(CallLog)
    void OnTriggerEnter(Collider& other) override {
        log->push_back(GetGameObject().Name() + " hears " + other.GetGameObject().Name());
    }
    std::vector<std::string>* log = nullptr;
};

// Overlaps that begin in one frame are called in by their colliders'
// registration, the pair with the earliest collider first and its earlier
// side first (a collider below a body, then the body's object), whatever
// order Bullet found them in.
TEST(TriggerOrderTest, EntersFollowTheCollidersRegistration) {
    const std::vector<std::string> orders[] = {
        {"ZoneA", "ZoneB", "Crate", "Limb"},
        {"Limb", "Crate", "ZoneB", "ZoneA"},
        {"Crate", "ZoneA", "Limb", "ZoneB"},
        {"ZoneB", "Limb", "ZoneA", "Crate"},
    };
    for (const std::vector<std::string>& order : orders) {
        SCOPED_TRACE(order.front() + " first");
        Engine engine;
        engine.AddSystem(std::make_unique<PhysicsSystem>());
        Scene& scene = engine.ActiveScene();
        std::vector<std::string> log;
        std::map<std::string, Collider*> colliders;
        auto logged = [&](const std::string& name, const Vec3& at, GameObject* parent = nullptr) {
            GameObject* object = scene.CreateObject(name, parent);
            object->GetTransform().SetPosition(at);
            object->AddComponent<CallLog>()->log = &log;
            return object;
        };
        auto ball = [&](const std::string& name, const Vec3& at, bool trigger, GameObject* parent = nullptr) {
            auto* collider = logged(name, at, parent)->AddComponent<SphereCollider>();
            collider->SetTrigger(trigger);
            colliders[name] = collider;
        };
        // All four overlap; the crate and the limb are both solid, and fixed
        // solids never meet.
        ball("ZoneA", Vec3(0), true);
        ball("ZoneB", Vec3(0.5f, 0, 0), true);
        ball("Crate", Vec3(0, 0.5f, 0), false);
        GameObject* runner = logged("Runner", Vec3(0, 3, 0));
        runner->AddComponent<Rigidbody>()->SetKinematic(true);
        ball("Limb", Vec3(0, 0, 0.5f), false, runner);
        for (const std::string& name : order) {
            colliders[name]->SetEnabled(false);
        }
        for (const std::string& name : order) {
            colliders[name]->SetEnabled(true);
        }
        engine.Frame(1.0 / 60.0);

        auto hears = [](const std::string& self, const std::string& other) {
            std::vector<std::string> lines{self + " hears " + other};
            if (self == "Limb") {
                lines.push_back("Runner hears " + other);
            }
            return lines;
        };
        std::vector<std::string> expected;
        for (size_t i = 0; i < order.size(); ++i) {
            for (size_t j = i + 1; j < order.size(); ++j) {
                if (!colliders[order[i]]->IsTrigger() && !colliders[order[j]]->IsTrigger()) {
                    continue;
                }
                for (const auto& sides : {hears(order[i], order[j]), hears(order[j], order[i])}) {
                    expected.insert(expected.end(), sides.begin(), sides.end());
                }
            }
        }
        EXPECT_EQ(log, expected);
    }
}

TEST_F(TriggerTest, AnOverlapPresentFromTheStartCountsOnceUntilItEndsAndBegins) {
    SphereCollider* zone = Sphere("Zone", Vec3(0), 2.0f);
    zone->SetTrigger(true);
    auto* atZone = zone->GetGameObject().AddComponent<TriggerRecorder>();
    auto* second = zone->GetGameObject().AddComponent<TriggerRecorder>();
    auto* disabled = zone->GetGameObject().AddComponent<TriggerRecorder>();
    disabled->SetEnabled(false);
    BoxCollider* crate = Box("Crate", Vec3(1, 0, 0), Vec3(1));
    auto* atCrate = crate->GetGameObject().AddComponent<TriggerRecorder>();

    Frames(60);  // neither moves: both go to sleep, and the overlap must not repeat
    EXPECT_EQ(atZone->entered, std::vector<std::string>{"Crate"});
    EXPECT_EQ(second->entered, std::vector<std::string>{"Crate"}) << "every enabled component hears";
    EXPECT_TRUE(disabled->entered.empty());
    EXPECT_EQ(atCrate->entered, std::vector<std::string>{"Zone"});
    EXPECT_EQ(atCrate->lastOther, zone);

    crate->GetTransform().SetPosition(Vec3(5, 0, 0));
    Frames(2);
    crate->GetTransform().SetPosition(Vec3(1.5f, 0, 0));
    Frames(2);
    EXPECT_EQ(atZone->entered.size(), 2u) << "ended, then began again";

    crate->SetEnabled(false);
    Frames(1);
    crate->SetEnabled(true);
    Frames(1);
    EXPECT_EQ(atZone->entered.size(), 3u) << "a collider that comes back is a new overlap";
}

TEST_F(TriggerTest, AGrowingBallReachesWhatItDidNotTouchAndNeverRepeatsAnOverlap) {
    // A ball trigger grows in place (a rocket): a crate that touches it from
    // the start is heard once however often it is resized, and a second,
    // farther crate once the ball reaches it.
    SphereCollider* ball = Sphere("Ball", Vec3(0), 0.5f);
    ball->SetTrigger(true);
    auto* atBall = ball->GetGameObject().AddComponent<TriggerRecorder>();
    Box("Near", Vec3(0.6f, 0, 0), Vec3(0.4f));
    Box("Far", Vec3(3.0f, 0, 0), Vec3(0.4f));
    Frames(2);
    EXPECT_EQ(atBall->entered, std::vector<std::string>{"Near"});
    Transform& t = ball->GetTransform();
    for (int i = 0; i < 30; ++i) {
        t.SetLocalScale(t.LocalScale() + Vec3(0.2f));
        ball->Rescale();
        Frames(1);
    }
    EXPECT_EQ(atBall->entered, (std::vector<std::string>{"Near", "Far"}));
    // Resizing without a change of scale rebuilds nothing and reports nothing.
    ball->Rescale();
    Frames(3);
    EXPECT_EQ(atBall->entered.size(), 2u);
}

TEST_F(TriggerTest, OtherIsTheChildColliderThatTouched) {
    GameObject* figure = Object("Figure", Vec3(0));
    figure->AddComponent<Rigidbody>()->SetKinematic(true);
    auto* atFigure = figure->AddComponent<TriggerRecorder>();
    Sphere("Feet", Vec3(0, 0.2f, 0), 0.2f, figure);
    Sphere("Chest", Vec3(0, 1.2f, 0), 0.25f, figure);
    SphereCollider* head = Sphere("Head", Vec3(0, 1.7f, 0), 0.15f, figure);
    auto* atHead = head->GetGameObject().AddComponent<TriggerRecorder>();

    SphereCollider* rocket = Sphere("Rocket", Vec3(0, 4, 0), 0.1f);
    rocket->SetTrigger(true);
    auto* atRocket = rocket->GetGameObject().AddComponent<TriggerRecorder>();
    Frames(1);
    for (int frame = 0; frame < 30 && atRocket->entered.empty(); ++frame) {
        rocket->GetTransform().SetPosition(rocket->GetTransform().Position() - Vec3(0, 0.1f, 0));
        Frames(1);
    }
    ASSERT_EQ(atRocket->entered, std::vector<std::string>{"Head"});
    EXPECT_EQ(atRocket->lastOther, head);
    EXPECT_EQ(atHead->entered, std::vector<std::string>{"Rocket"});
    EXPECT_EQ(atFigure->entered, std::vector<std::string>{"Rocket"});
}

// A figure's kinematic limbs are one Bullet object, yet a rocket coming
// down on its head still meets the head, and says so to the head's object
// and to the body it belongs to.
TEST_F(TriggerTest, ARocketOnAFiguresHeadMeetsTheHead) {
    std::vector<Collider*> colliders;
    Figure("Runner", Vec3(0), colliders);
    Frames(1);
    ASSERT_EQ(physics->WorldCounts().simulated, 2) << "the figure's trigger, and the figure";
    GameObject* head = GetScene().Find("Runner/Head");
    ASSERT_NE(head, nullptr);
    auto* atHead = head->AddComponent<TriggerRecorder>();
    auto* atSpine = GetScene().Find("Runner/Spine")->AddComponent<TriggerRecorder>();
    SphereCollider* rocket = Sphere("Rocket", Vec3(0, 3, 0), 0.05f);
    rocket->SetTrigger(true);
    auto* atRocket = rocket->GetGameObject().AddComponent<TriggerRecorder>();
    for (int frame = 0; frame < 40 && atHead->entered.empty(); ++frame) {
        rocket->GetTransform().SetPosition(rocket->GetTransform().Position() - Vec3(0, 0.05f, 0));
        Frames(1);
    }
    // The figure's trigger, which reaches as high, and the head.
    ASSERT_EQ(atRocket->entered, (std::vector<std::string>{"Runner", "Runner/Head"}));
    EXPECT_EQ(atHead->entered, std::vector<std::string>{"Rocket"});
    EXPECT_EQ(atSpine->entered, std::vector<std::string>{"Rocket"});
}

// The figure is one Bullet object: a limb raised against the rest, and the
// whole runner carried on by its root, must meet things where they now stand.
TEST_F(TriggerTest, AFiguresLimbsMeetWhereTheyStandAfterMoves) {
    std::vector<Collider*> colliders;
    GameObject* runner = Figure("Runner", Vec3(0), colliders);
    auto probe = [&](const char* name, const Vec3& at) {
        SphereCollider* sphere = Sphere(name, at, 0.05f);
        sphere->SetTrigger(true);
        return sphere->GetGameObject().AddComponent<TriggerRecorder>();
    };
    auto* raised = probe("Raised", Vec3(-0.48f, 2.25f, 0));   // where the left arm goes
    auto* carried = probe("Carried", Vec3(4.52f, 2.25f, 0));  // ... and then with the runner
    Frames(2);
    EXPECT_TRUE(raised->entered.empty());
    Transform& arm = GetScene().Find("Runner/LeftArm")->GetTransform();
    arm.SetLocalPosition(arm.LocalPosition() + Vec3(0, 0.8f, 0));
    Frames(1);
    EXPECT_EQ(raised->entered, std::vector<std::string>{"Runner/LeftArm"});
    EXPECT_TRUE(carried->entered.empty());
    runner->GetTransform().SetPosition(Vec3(5, 0, 0));
    Frames(1);
    EXPECT_EQ(carried->entered, std::vector<std::string>{"Runner/LeftArm"});
}

TEST_F(TriggerTest, CollidersOfOneLineOfDescentNeverMeet) {
    // A contestant: a root trigger around kinematic limbs that overlap it and each other.
    GameObject* root = Object("Contestant", Vec3(0));
    auto* rootTrigger = root->AddComponent<CapsuleCollider>();
    rootTrigger->SetTrigger(true);
    auto* atRoot = root->AddComponent<TriggerRecorder>();
    GameObject* hips = Object("Hips", Vec3(0, 1, 0), root);
    hips->AddComponent<Rigidbody>()->SetKinematic(true);
    hips->AddComponent<SphereCollider>()->SetTrigger(true);
    GameObject* spine = Object("Spine", Vec3(0, 1.3f, 0), hips);
    spine->AddComponent<Rigidbody>()->SetKinematic(true);
    spine->AddComponent<SphereCollider>();
    auto* atSpine = spine->AddComponent<TriggerRecorder>();
    Frames(5);
    EXPECT_TRUE(atRoot->entered.empty());
    EXPECT_TRUE(atSpine->entered.empty());

    SphereCollider* stranger = Sphere("Stranger", Vec3(0, 0.9f, 0.5f), 0.3f);
    stranger->SetTrigger(true);
    Frames(1);
    EXPECT_EQ(atSpine->entered, std::vector<std::string>{"Stranger"});
    EXPECT_EQ(atRoot->entered, std::vector<std::string>{"Stranger"});
}

// Removes whatever touches it, the way a rocket or a finish line might.
class Remover : public Component {
public:
    FREEZESHOT_COMPONENT(Remover)
    void OnTriggerEnter(Collider& other) override {
        ++calls;
        if (other.GetGameObject().Name() == "Doomed") {
            GetScene().Destroy(&other.GetGameObject());
        } else {
            other.SetEnabled(false);
        }
    }
    int calls = 0;
};

TEST_F(TriggerTest, HandlersMayRemoveWhatTheyTouch) {
    SphereCollider* zone = Sphere("Zone", Vec3(0), 1.0f);
    zone->SetTrigger(true);
    auto* remover = zone->GetGameObject().AddComponent<Remover>();
    SphereCollider* doomed = Sphere("Doomed", Vec3(0.5f, 0, 0));
    Ref<GameObject> doomedObject(&doomed->GetGameObject());
    SphereCollider* shy = Sphere("Shy", Vec3(-0.5f, 0, 0));
    auto* atShy = shy->GetGameObject().AddComponent<TriggerRecorder>();
    Frames(3);
    EXPECT_EQ(remover->calls, 2);
    EXPECT_FALSE(doomedObject) << "destroyed at the end of the frame";
    EXPECT_FALSE(shy->Enabled());
    EXPECT_TRUE(atShy->entered.empty()) << "a collider disabled by the first side hears nothing";
    Frames(3);
    EXPECT_EQ(remover->calls, 2);
}

}  // namespace
}  // namespace platform::testing
