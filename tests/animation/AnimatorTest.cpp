#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

constexpr double kStep = 0.1;

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        animator = engine.ActiveScene().CreateObject("Runner")->AddComponent<Animator>();
    }
    Engine engine;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, CurrentStateIsTheFirstSetBoolByPriority) {
    struct Case {
        std::vector<std::string> priority;
        std::vector<std::pair<std::string, bool>> bools;
        std::string state;
    };
    const Case cases[] = {
        {{"Dead", "Dance", "Run"}, {}, "Idle"},
        {{"Dead", "Dance", "Run"}, {{"Run", true}}, "Run"},
        {{"Dead", "Dance", "Run"}, {{"Run", true}, {"Dead", true}}, "Dead"},
        {{"Dead", "Dance", "Run"}, {{"Run", true}, {"Dead", true}, {"Dead", false}}, "Run"},
        {{"Dead", "Dance", "Run"}, {{"Wave", true}}, "Idle"},  // not a listed state
        {{}, {{"Run", true}, {"Dance", true}}, "Dance"},       // no list: name order
    };
    for (const auto& c : cases) {
        auto* a = engine.ActiveScene().CreateObject("a")->AddComponent<Animator>();
        a->states = c.priority;
        for (const auto& [name, value] : c.bools) {
            a->SetBool(name, value);
        }
        EXPECT_EQ(a->CurrentState(), c.state);
    }
    EXPECT_FALSE(animator->GetBool("never set"));
    EXPECT_EQ(animator->GetFloat("never set"), 0.0f);
}

TEST_F(AnimatorTest, StateTimeRestartsOnChangeScalesWithSpeedAndStopsWhenOff) {
    animator->SetBool("Run", true);
    for (int i = 0; i < 5; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_NEAR(animator->StateTime(), 0.5f, 1e-5f);
    animator->SetBool("Run", true);  // the same state: the clock goes on
    EXPECT_NEAR(animator->StateTime(), 0.5f, 1e-5f);
    animator->SetBool("Run", false);
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_EQ(animator->StateTime(), 0.0f);
    animator->SetSpeed(2.0f);
    engine.Frame(kStep);
    EXPECT_NEAR(animator->StateTime(), 0.2f, 1e-5f);
    animator->SetEnabled(false);
    engine.Frame(kStep);
    EXPECT_NEAR(animator->StateTime(), 0.2f, 1e-5f);
    animator->SetBool("Dance", true);  // still kept while off
    EXPECT_EQ(animator->CurrentState(), "Dance");
}

TEST_F(AnimatorTest, TriggersFireOnceAndLapseWhenNobodyTakesThem) {
    // Consumed: true once.
    animator->SetTrigger("Shoot");
    EXPECT_TRUE(animator->IsTriggerSet("Shoot"));
    EXPECT_TRUE(animator->ConsumeTrigger("Shoot"));
    EXPECT_FALSE(animator->ConsumeTrigger("Shoot"));

    // Set between frames: still there after the next frame, for a renderer
    // that draws after it, gone once the one after that begins.
    animator->SetTrigger("Fall");
    animator->SetTrigger("Shoot");
    engine.Frame(kStep);
    EXPECT_EQ(animator->PendingTriggers(), (std::vector<std::string>{"Fall", "Shoot"}));
    engine.Frame(kStep);
    EXPECT_TRUE(animator->PendingTriggers().empty());
    EXPECT_FALSE(animator->ConsumeTrigger("Fall"));

    animator->SetTrigger("Wave");
    animator->ResetTrigger("Wave");
    EXPECT_FALSE(animator->ConsumeTrigger("Wave"));
}

}  // namespace
