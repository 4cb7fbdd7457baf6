// The guards and the tower figure.

#include <gtest/gtest.h>

#include "contestants/ContestantWorld.h"
#include "contestants/FailScenario.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/ParticleEffect.h"

namespace contestants_test {
namespace {

using platform::Vec3;

// The particle effects leave the figure when they play, so go by the references.
platform::ParticleEffect* Death(platform::GameObject& figure) {
    return figure.GetComponent<game::FailScenario>()->deathParticle.Get();
}
platform::ParticleEffect* Blood(platform::GameObject& figure) {
    return figure.GetComponent<game::FailScenario>()->bloodParticle.Get();
}

// The push that throws a shot figure: along its own forward axis (guards
// forward, other figures backward) and a third of it toward world +x.
struct PushCase {
    const char* name;
    const char* templatePath;
    float yawDegrees;
    int direction;
    Vec3 unitPush;  // the impulse divided by impactPower
};

class GuardPush : public ::testing::TestWithParam<PushCase> {};

TEST_P(GuardPush, ShotCountsAKillLosesTheLevelAndThrowsTheFigure) {
    const PushCase& c = GetParam();
    ContestantWorld world;
    platform::GameObject* figure = world.AddFigure(c.templatePath, Vec3(5.0f, 0.0f, 20.0f));
    figure->GetTransform().SetRotation(platform::AngleAxis(c.yawDegrees, platform::kUp));
    figure->SetActive(true);
    world.Step();
    auto* guard = figure->GetComponent<game::FailScenario>();
    EXPECT_EQ(guard->Direction(), c.direction);
    auto* body = figure->GetComponent<platform::Rigidbody>();
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_FALSE(body->UseGravity());

    guard->TakeHit();
    EXPECT_EQ(world.SavedInt("totalKill"), 1);
    EXPECT_EQ(world.manager->CurrentState(), game::GameState::GameEnd);
    EXPECT_FALSE(figure->GetComponent<platform::Animator>()->Enabled());
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->UseGravity());
    const Vec3 expected = c.unitPush * guard->impactPower / body->Mass();
    EXPECT_NEAR(glm::distance(body->Velocity(), expected), 0.0f, 1e-3f);
    // Death particle only: hit resolution plays its own blood.
    platform::ParticleEffect* death = Death(*figure);
    EXPECT_TRUE(death->IsPlaying());
    EXPECT_TRUE(death->GetGameObject().ActiveSelf());
    EXPECT_EQ(death->GetTransform().Parent(), nullptr);
    EXPECT_EQ(Blood(*figure)->PlayCount(), 0);
    EXPECT_EQ(world.SoundPlays("Gun"), 1);
    EXPECT_EQ(world.HapticPulses("warning"), 1);
}

INSTANTIATE_TEST_SUITE_P(FailScenario, GuardPush,
                         ::testing::Values(PushCase{"GuardFacingZ", "templates/Guard", 0.0f, 1,
                                                    Vec3(1.0f / 3.0f, 0.0f, 1.0f)},
                                           PushCase{"GuardFacingX", "templates/Guard", 90.0f, 1,
                                                    Vec3(1.0f + 1.0f / 3.0f, 0.0f, 0.0f)},
                                           PushCase{"TowerFigureFacingZ", "templates/TowerGuard", 0.0f, -1,
                                                    Vec3(1.0f / 3.0f, 0.0f, -1.0f)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FailScenario, TowerFigureIsShotDownOneAndAHalfSecondsAfterTheCall) {
    ContestantWorld world;
    platform::GameObject* figure = world.AddFigure("templates/TowerGuard", Vec3(0.0f, 0.0f, -10.0f));
    world.Step();
    // The fail scene shows the figure and asks for its death in one step.
    figure->SetActive(true);
    auto* tower = figure->GetComponent<game::FailScenario>();
    tower->KillTheGuard();
    world.RunSeconds(1.4);
    EXPECT_TRUE(figure->GetComponent<platform::Animator>()->Enabled());
    EXPECT_EQ(world.SoundPlays("Gun"), 0);

    world.RunSeconds(0.2);
    EXPECT_FALSE(figure->GetComponent<platform::Animator>()->Enabled());
    EXPECT_EQ(Death(*figure)->PlayCount(), 1);
    EXPECT_EQ(Blood(*figure)->PlayCount(), 1);
    EXPECT_EQ(world.SoundPlays("Gun"), 1);
    EXPECT_EQ(world.HapticPulses("warning"), 1);
    // Standing in for the shooter: no kill, no outcome.
    EXPECT_EQ(world.SavedInt("totalKill"), 0);
    EXPECT_EQ(world.manager->CurrentState(), game::GameState::Pause);
}

TEST(FailScenario, CelebrateFiresTheDanceTrigger) {
    ContestantWorld world;
    platform::GameObject* figure = world.AddFigure("templates/TowerGuard", Vec3(0.0f));
    figure->SetActive(true);
    figure->GetComponent<game::FailScenario>()->Celebrate();
    EXPECT_TRUE(figure->GetComponent<platform::Animator>()->IsTriggerSet("Dance"));
}

}  // namespace
}  // namespace contestants_test
