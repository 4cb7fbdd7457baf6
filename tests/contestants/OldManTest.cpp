// The boss: registration, the run, health and damage, the head at 50, death
// and escape; and its health bar.

#include <gtest/gtest.h>

#include "contestants/ContestantWorld.h"
#include "contestants/HealthBar.h"
#include "contestants/OldMan.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace contestants_test {
namespace {

using platform::Vec3;
using platform::Vec4;

// The boss of the game's own template on the test map, registered and hidden.
game::OldMan* AddBoss(ContestantWorld& world, float maxHealth = 100.0f) {
    platform::GameObject* figure = world.AddFigure("templates/Boss", Vec3(0.0f, 0.0f, 10.0f));
    auto* boss = figure->GetComponent<game::OldMan>();
    boss->maxHealth = maxHealth;
    world.Step();
    return boss;
}

bool RagDollOn(const game::OldMan& boss) {
    bool on = !boss._animator->Enabled();
    for (platform::Rigidbody* body :
         boss.GetGameObject().GetComponentsInChildren<platform::Rigidbody>(true)) {
        if (body->GetGameObject().Name() != "Head") {
            on = on && !body->IsKinematic() && body->UseGravity();
        }
    }
    return on;
}

void ExpectColor(const Vec4& actual, const Vec4& expected) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, 1e-4f)
        << actual.r << " " << actual.g << " " << actual.b;
}

TEST(OldMan, RegistersHidesAndWaitsForTheBossPhase) {
    ContestantWorld world;
    game::OldMan* boss = AddBoss(world, 120.0f);
    EXPECT_FALSE(boss->GetGameObject().ActiveSelf());
    EXPECT_EQ(world.manager->GetCurrentBoss(), static_cast<game::Boss*>(boss));
    EXPECT_FLOAT_EQ(boss->CurrentHealth(), 120.0f);
    EXPECT_TRUE(boss->headOn);
    EXPECT_FALSE(boss->IsActive());
    EXPECT_FALSE(boss->navMeshAgent->Enabled());
    EXPECT_FLOAT_EQ(boss->navMeshAgent->speed, boss->runSpeed);
    EXPECT_FLOAT_EQ(boss->Destination().z, 70.0f);
    platform::Slider* slider = boss->healthBar->slider.Get();
    EXPECT_FLOAT_EQ(slider->maxValue, 120.0f);
    EXPECT_FLOAT_EQ(slider->Value(), 120.0f);
    ExpectColor(boss->healthBar->fill->Color(), boss->healthBar->gradient->Evaluate(1.0f));
    EXPECT_FALSE(RagDollOn(*boss));

    // A hit before the boss phase changes nothing.
    boss->TakeHit();
    EXPECT_FLOAT_EQ(boss->CurrentHealth(), 120.0f);
}

TEST(OldMan, ActivatedItShowsAndRunsForItsDestination) {
    ContestantWorld world;
    game::OldMan* boss = AddBoss(world);
    boss->Activate();
    EXPECT_TRUE(boss->GetGameObject().ActiveSelf());
    EXPECT_TRUE(boss->IsActive());
    EXPECT_TRUE(boss->navMeshAgent->Enabled());
    EXPECT_NEAR(boss->navMeshAgent->Destination().z, 70.0f, 0.5f);
    EXPECT_EQ(boss->GetStartPos(), boss->GetTransform().Position());
    world.RunSeconds(1.0);
    EXPECT_GT(boss->GetTransform().Position().z, 11.0f);
}

struct HealthCase {
    const char* name;
    float maxHealth;
    float damage;
    int hits;
    float healthAfter;
    bool headOn;
    bool dead;
};

class BossHealth : public ::testing::TestWithParam<HealthCase> {};

TEST_P(BossHealth, EachHitTakesTheDamageOfTheGunInHand) {
    const HealthCase& c = GetParam();
    ContestantWorld world;
    game::OldMan* boss = AddBoss(world, c.maxHealth);
    world.mainGun->damage = c.damage;
    boss->Activate();
    for (int i = 0; i < c.hits; ++i) {
        boss->TakeHit();
    }
    EXPECT_FLOAT_EQ(boss->CurrentHealth(), c.healthAfter);
    EXPECT_EQ(boss->headOn, c.headOn);
    EXPECT_EQ(boss->head->GetTransform().Parent() == nullptr, !c.headOn);
    EXPECT_EQ(boss->IsActive(), !c.dead);
    // One death at most: one kill, one pass.
    EXPECT_EQ(world.SavedInt("totalKill"), c.dead ? 1 : 0);
    EXPECT_EQ(world.manager->CurrentState(), c.dead ? game::GameState::GameEnd : game::GameState::Pause);
    EXPECT_EQ(boss->canvas->ActiveSelf(), !c.dead);
    EXPECT_EQ(boss->navMeshAgent->Enabled(), !c.dead);
    EXPECT_EQ(RagDollOn(*boss), c.dead);
}

INSTANTIATE_TEST_SUITE_P(
    OldMan, BossHealth,
    ::testing::Values(
        HealthCase{"LowMaxHealthLosesTheHeadAtTheFirstHit", 50.0f, 10.0f, 1, 40.0f, false, false},
        HealthCase{"HeadComesOffAtExactlyFifty", 100.0f, 50.0f, 1, 50.0f, false, false},
        HealthCase{"AboveFiftyKeepsTheHead", 100.0f, 40.0f, 1, 60.0f, true, false},
        HealthCase{"OneHitFromFullToZeroTakesTheHeadThenKills", 100.0f, 100.0f, 1, 0.0f, false, true},
        HealthCase{"HitsAfterDeathChangeNothing", 30.0f, 20.0f, 4, -10.0f, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(OldMan, HeadIsThrownUpAndBackInTheBossesOwnAxesAndStays) {
    ContestantWorld world;
    game::OldMan* boss = AddBoss(world);
    world.mainGun->damage = 60.0f;
    boss->Activate();
    // Facing +x: its up is world up, its forward world +x.
    boss->GetTransform().SetRotation(platform::AngleAxis(90.0f, platform::kUp));
    const platform::Ref<platform::GameObject> head = boss->head;
    boss->TakeHit();

    EXPECT_EQ(head->GetTransform().Parent(), nullptr);
    EXPECT_EQ(head->Tag(), "Dead");
    auto* body = head->GetComponent<platform::Rigidbody>();
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->UseGravity());
    const Vec3 expected = (15.0f * platform::kUp - platform::kRight) / body->Mass();
    EXPECT_NEAR(glm::distance(body->Velocity(), expected), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(body->AngularVelocity(), Vec3(-15.0f, 0.0f, 0.0f)), 0.0f, 1e-3f);
    // The rest of the boss is still animated and still running.
    EXPECT_FALSE(RagDollOn(*boss));
    world.RunSeconds(5.0);
    EXPECT_TRUE(head);
}

TEST(OldMan, EscapeLosesTheLevelAndLaterHitsChangeNothing) {
    ContestantWorld world;
    game::OldMan* boss = AddBoss(world);
    boss->Activate();
    platform::GameObject* volume = world.AddFinishVolume(300.0f);
    boss->OnTriggerEnter(*volume->GetComponent<platform::Collider>());

    EXPECT_FALSE(boss->IsActive());
    EXPECT_EQ(world.manager->CurrentState(), game::GameState::GameEnd);
    EXPECT_TRUE(world.manager->PlayerEscapedLatched());
    EXPECT_FLOAT_EQ(boss->_animator->Speed(), 0.0f);
    EXPECT_TRUE(boss->navMeshAgent->Enabled());
    EXPECT_TRUE(boss->canvas->ActiveSelf());

    boss->TakeHit();
    EXPECT_FLOAT_EQ(boss->CurrentHealth(), 100.0f);
    EXPECT_EQ(world.SavedInt("totalKill"), 0);
    // Carried on by its agent, frozen.
    const float z = boss->GetTransform().Position().z;
    world.RunSeconds(1.0);
    EXPECT_GT(boss->GetTransform().Position().z, z + 0.5f);
}

TEST(OldMan, DeActivateIsADeath) {
    ContestantWorld world;
    game::OldMan* boss = AddBoss(world);
    boss->Activate();
    boss->DeActivate();
    EXPECT_FALSE(boss->IsActive());
    EXPECT_EQ(world.SavedInt("totalKill"), 1);
    EXPECT_EQ(world.manager->CurrentState(), game::GameState::GameEnd);
    EXPECT_TRUE(RagDollOn(*boss));
}

struct BarCase {
    const char* name;
    float health;
    float fill;
    Vec4 color;
};

class BossHealthBar : public ::testing::TestWithParam<BarCase> {};

TEST_P(BossHealthBar, FillAndColourFollowTheHealthWithinTheRange) {
    const BarCase& c = GetParam();
    ContestantWorld world;
    game::OldMan* boss = AddBoss(world);
    game::HealthBar* bar = boss->healthBar.Get();
    bar->SetMaxHealth(80.0f);
    bar->SetHealth(c.health);
    EXPECT_NEAR(bar->fill->FillAmount(), c.fill, 1e-5f);
    ExpectColor(bar->fill->Color(), c.color);
}

// The template's gradient: red at 0, yellow at 0.5, green at 1.
INSTANTIATE_TEST_SUITE_P(
    HealthBar, BossHealthBar,
    ::testing::Values(BarCase{"Full", 80.0f, 1.0f, Vec4(0.2f, 0.85f, 0.2f, 1.0f)},
                      BarCase{"Quarter", 20.0f, 0.25f, Vec4(0.925f, 0.45f, 0.1f, 1.0f)},
                      BarCase{"BelowTheMinimumIsEmpty", -30.0f, 0.0f, Vec4(0.9f, 0.1f, 0.1f, 1.0f)},
                      BarCase{"AboveTheMaximumIsFull", 500.0f, 1.0f, Vec4(0.2f, 0.85f, 0.2f, 1.0f)}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace contestants_test
