#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "support/Recorder.h"

using platform::Engine;
using platform::Routine;
using platform::WaitForSeconds;
using testing_support::Recorder;

namespace {

constexpr double kStep = 1.0 / 60.0;

// Counts its own steps; waits are set per test.
class Stepper : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Stepper)
    Routine Steps(double wait, int count) {
        for (int i = 0; i < count; ++i) {
            co_await WaitForSeconds{wait};
            ++steps;
            resumedAt.push_back(GetTime().GameTime());
        }
    }
    Routine HideSelfThenContinue() {
        co_await WaitForSeconds{0.1};
        GetGameObject().SetActive(false);  // ends this very routine
        ++steps;
        co_await WaitForSeconds{0.1};
        ++steps;  // never reached
    }
    Routine Nested() {
        ++steps;
        co_await Steps(0.1, 2);
        steps += 10;
    }
    int steps = 0;
    std::vector<double> resumedAt;
};

class RoutineTest : public ::testing::Test {
protected:
    Stepper* Make() { return engine.ActiveScene().CreateObject("s")->AddComponent<Stepper>(); }
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) {
            engine.Frame(kStep);
        }
    }
    Engine engine;
};

TEST_F(RoutineTest, WaitsCountScaledGameTimeAndLandOnTheRightFrame) {
    Stepper* s = Make();
    s->StartRoutine(s->Steps(3.0, 1));
    Run(2.99);
    EXPECT_EQ(s->steps, 0);
    engine.Frame(kStep);  // 180 steps of 1/60 add up to 3 s, give or take a rounding error
    EXPECT_EQ(s->steps, 1);

    s->StartRoutine(s->Steps(1.0, 1));
    engine.GetTime().SetTimeScale(0.5f);
    Run(1.5);
    EXPECT_EQ(s->steps, 1);  // only 0.75 s of game time went by
    Run(0.6);
    EXPECT_EQ(s->steps, 2);
}

TEST_F(RoutineTest, ResumesInTheOrderTheWaitsBegan) {
    Stepper* a = Make();
    Stepper* b = Make();
    std::vector<std::string> order;
    auto note = [&order](const char* name) { return [&order, name] { order.emplace_back(name); }; };
    // Both fall due in the same frame; b began waiting first.
    b->Invoke(note("b"), 0.05);
    a->Invoke(note("a"), 0.04);
    Run(0.1);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "a"}));
}

TEST_F(RoutineTest, EndsWhenItsComponentIsDestroyed) {
    Stepper* s = Make();
    s->StartRoutine(s->Steps(0.1, 5));
    Run(0.15);
    EXPECT_EQ(s->steps, 1);
    platform::Handle owner = s->GetHandle();
    engine.ActiveScene().Destroy(s);
    Run(1.0);
    EXPECT_EQ(engine.ActiveScene().Routines().CountOwnedBy(owner), 0);
}

TEST_F(RoutineTest, EndsWhenItsObjectIsHiddenAndDoesNotComeBackEnabledOrNot) {
    // A disabled component's routines run on while its object is shown, and
    // end with the rest when the object or a parent of it is hidden.
    struct Case {
        const char* name;
        bool enabled;
        bool hideParent;
    };
    for (const Case c :
         {Case{"enabled, object hidden", true, false}, Case{"disabled, object hidden", false, false},
          Case{"enabled, parent hidden", true, true}, Case{"disabled, parent hidden", false, true}}) {
        SCOPED_TRACE(c.name);
        platform::GameObject* parent = engine.ActiveScene().CreateObject("parent");
        Stepper* s = Make();
        s->GetTransform().SetParent(&parent->GetTransform());
        s->StartRoutine(s->Steps(0.1, 5));
        s->SetEnabled(c.enabled);
        Run(0.15);
        EXPECT_EQ(s->steps, 1);
        platform::GameObject& hidden = c.hideParent ? *parent : s->GetGameObject();
        hidden.SetActive(false);
        EXPECT_EQ(engine.ActiveScene().Routines().CountOwnedBy(s->GetHandle()), 0);
        hidden.SetActive(true);
        Run(1.0);
        EXPECT_EQ(s->steps, 1);
    }
}

TEST_F(RoutineTest, ARoutineThatHidesItsOwnObjectEndsSafely) {
    Stepper* s = Make();
    s->StartRoutine(s->HideSelfThenContinue());
    Run(0.5);
    EXPECT_EQ(s->steps, 1);
    EXPECT_EQ(engine.ActiveScene().Routines().CountOwnedBy(s->GetHandle()), 0);
}

TEST_F(RoutineTest, NeverResumesAfterItsOwnerDiedWithTheScene) {
    Stepper* s = Make();
    s->StartRoutine(s->Steps(0.1, 5));
    engine.Scenes().RegisterScene(0, "empty", nullptr);
    engine.Scenes().LoadScene(0);
    Run(1.0);  // the old scene and its routine frames are gone; ASan would see a resumption
    EXPECT_TRUE(engine.ActiveScene().Objects().empty());
}

TEST_F(RoutineTest, NestedRoutinesRunInsideTheirParentAndEndWithIt) {
    Stepper* s = Make();
    s->StartRoutine(s->Nested());
    EXPECT_EQ(s->steps, 1);  // ran at once up to the child's first wait
    Run(0.25);
    EXPECT_EQ(s->steps, 13);

    Stepper* t = Make();
    t->StartRoutine(t->Nested());
    Run(0.15);
    engine.ActiveScene().Destroy(t);
    Run(0.5);  // destroying the parent frame destroys the waiting child with it
}

TEST_F(RoutineTest, StopRoutineEndsOnlyThatOne) {
    Stepper* s = Make();
    auto first = s->StartRoutine(s->Steps(0.1, 3));
    s->StartRoutine(s->Steps(0.1, 3));
    s->StopRoutine(first);
    Run(1.0);
    EXPECT_EQ(s->steps, 3);
}

}  // namespace
