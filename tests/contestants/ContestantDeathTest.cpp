// Being hit: the kill rule, the head shot, the rag-doll fall, and the body
// that stays on the map without its physics.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "contestants/ContestantWorld.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/components/ParticleEffect.h"

namespace contestants_test {
namespace {

using platform::Vec3;

template <class T>
std::size_t CountInFigure(const platform::GameObject& root) {
    return root.GetComponentsInChildren<T>(true).size();
}

ContestantWorld::Tuning FailsToStop() {
    ContestantWorld::Tuning tuning;
    tuning.stopFailChance = 100.0f;
    return tuning;
}

// The kill rule: only a marked contestant is a correct kill.
struct KillCase {
    const char* name;
    bool marked;
    game::GameState stateAfter;
    int failedAfter;
    int aliveAfter;
};

class KillRule : public ::testing::TestWithParam<KillCase> {};

TEST_P(KillRule, MarkedIsACorrectKillAnyOtherLosesTheLevel) {
    const KillCase& c = GetParam();
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), FailsToStop());
    game::NpcController* other = world.AddContestant(Vec3(4.0f, 0.0f, 0.0f));
    if (c.marked) {
        npc->SetRunning(true);
        npc->SetRunning(false);
        world.RunSeconds(0.6);
        ASSERT_TRUE(npc->SuddenDeath());
    }
    const Vec3 headAt = npc->playerHead->GetTransform().Position();

    npc->TakeHit();
    EXPECT_TRUE(npc->IsDead());
    EXPECT_FALSE(npc->IsActive());
    EXPECT_EQ(world.manager->CurrentState(), c.stateAfter);
    EXPECT_EQ(world.manager->NumOfFailed(), c.failedAfter);
    EXPECT_EQ(world.manager->numOfAlive, c.aliveAfter);
    // A mistaken kill is counted like a correct one.
    EXPECT_EQ(world.SavedInt("totalKill"), 1);
    EXPECT_EQ(npc->GetGameObject().Tag(), "Dead");
    EXPECT_FALSE(world.InPlayerList(npc));
    EXPECT_TRUE(world.InPlayerList(other));
    EXPECT_EQ(world.SoundPlays("Cash"), 1);
    EXPECT_FALSE(npc->navMeshAgent->Enabled());
    platform::ParticleEffect* particle = npc->deathParticle.Get();
    EXPECT_TRUE(particle->IsPlaying());
    EXPECT_NEAR(glm::distance(particle->GetTransform().Position(), headAt), 0.0f, 1e-4f);
    // Rag-doll on: animation off, every body falls.
    EXPECT_FALSE(npc->GetComponent<platform::Animator>()->Enabled());
    for (platform::Rigidbody* body : npc->GetGameObject().GetComponentsInChildren<platform::Rigidbody>()) {
        EXPECT_FALSE(body->IsKinematic()) << body->Name();
        EXPECT_TRUE(body->UseGravity()) << body->Name();
    }
    EXPECT_EQ(world.NpcEvents(npc->Name()).back(), "dead");

    // A second hit only switches the agent off again.
    npc->navMeshAgent->SetEnabled(true);
    npc->TakeHit();
    EXPECT_FALSE(npc->navMeshAgent->Enabled());
    EXPECT_EQ(world.SavedInt("totalKill"), 1);
    EXPECT_EQ(world.manager->NumOfFailed(), c.failedAfter);
    EXPECT_EQ(world.manager->numOfAlive, c.aliveAfter);
    EXPECT_EQ(world.SoundPlays("Cash"), 1);
}

INSTANTIATE_TEST_SUITE_P(Contestant, KillRule,
                         ::testing::Values(KillCase{"Marked", true, game::GameState::Pause, 0, 99},
                                           KillCase{"NotMarked", false, game::GameState::GameEnd, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ContestantDeath, HitInTheHalfSecondBeforeTheMarkIsAMistake) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), FailsToStop());
    npc->SetRunning(true);
    npc->SetRunning(false);
    world.RunSeconds(0.3);
    ASSERT_EQ(world.manager->NumOfFailed(), 1);
    npc->TakeHit();
    EXPECT_EQ(world.manager->CurrentState(), game::GameState::GameEnd);
    EXPECT_EQ(world.manager->NumOfFailed(), 1);

    // The pending step that would have marked it and sent it running is skipped.
    world.RunSeconds(0.5);
    EXPECT_FALSE(npc->SuddenDeath());
    EXPECT_FALSE(npc->navMeshAgent);  // the body has left the crowd
    EXPECT_EQ(world.NpcEvents(npc->Name()), (std::vector<std::string>{"failed", "dead"}));
}

TEST(ContestantDeath, LateMistakeCheckFallingDueAfterDeathIsSkipped) {
    ContestantWorld world;
    ContestantWorld::Tuning tuning;
    tuning.lateStopFailChance = 100.0f;  // the check would always succeed
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), tuning);
    npc->SetRunning(true);
    npc->SetRunning(false);
    world.RunSeconds(1.0);
    npc->TakeHit();
    world.RunSeconds(1.5);
    EXPECT_EQ(world.manager->NumOfFailed(), 0);
    EXPECT_FALSE(npc->SuddenDeath());
    EXPECT_FALSE(npc->navMeshAgent);
    EXPECT_EQ(world.NpcEvents(npc->Name()), std::vector<std::string>{"dead"});
}

TEST(ContestantDeath, BodyFallsFreezesLosesItsPhysicsAndStays) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    platform::GameObject& figure = npc->GetGameObject();
    ASSERT_NE(figure.GetTransform().Find("mixamorig:Hips"), nullptr);
    platform::GameObject* hips = &figure.GetTransform().Find("mixamorig:Hips")->GetGameObject();
    const float standingHips = hips->GetTransform().Position().y;
    const platform::Ref<game::NpcController> behaviour(npc);

    npc->TakeHit();
    world.RunSeconds(3.4);
    // Fallen under gravity onto the floor, physics still in place.
    const float fallenHips = hips->GetTransform().Position().y;
    EXPECT_LT(fallenHips, standingHips - 0.4f);
    EXPECT_GT(fallenHips, -0.2f);
    EXPECT_GT(CountInFigure<platform::CharacterJoint>(figure), 0u);
    EXPECT_GT(CountInFigure<platform::Collider>(figure), 0u);
    EXPECT_GT(CountInFigure<platform::Rigidbody>(figure), 0u);

    world.RunSeconds(0.2);  // past 3.5 s
    EXPECT_EQ(CountInFigure<platform::CharacterJoint>(figure), 0u);
    EXPECT_EQ(CountInFigure<platform::Collider>(figure), 0u);
    EXPECT_EQ(CountInFigure<platform::Rigidbody>(figure), 0u);
    EXPECT_EQ(npc->JointCount() + npc->ColliderCount() + npc->RigidbodyCount(), 0u);
    ASSERT_TRUE(behaviour);
    const Vec3 frozenAt = hips->GetTransform().Position();

    world.RunSeconds(0.3);  // past 3.8 s
    EXPECT_FALSE(behaviour);
    world.RunSeconds(2.0);
    ASSERT_EQ(world.scene.Find(figure.Name()), &figure);
    EXPECT_EQ(figure.Tag(), "Dead");
    EXPECT_NEAR(glm::distance(hips->GetTransform().Position(), frozenAt), 0.0f, 1e-5f);
}

// Bodies are no obstacle to those still running: two lying across the way
// once walled the boss in for good, and the level never ended. A runner's
// way past two bodies is the way it takes over open ground.
TEST(ContestantDeath, RunnersGoStraightOverTheBodiesInTheirWay) {
    auto wayPast = [](bool bodies) {
        ContestantWorld world;
        game::NpcController* runner = world.AddContestant(Vec3(0.0f));
        for (const float x : {-0.45f, 0.45f}) {
            game::NpcController* other = world.AddContestant(Vec3(x, 0.0f, bodies ? 8.0f : -40.0f));
            other->TakeHit();
        }
        world.Step();
        runner->SetRunning(true);
        std::vector<Vec3> way;
        for (int frame = 0; frame < 360; ++frame) {
            world.Step();
            way.push_back(runner->GetTransform().Position());
        }
        return way;
    };
    const std::vector<Vec3> open = wayPast(false);
    const std::vector<Vec3> past = wayPast(true);
    ASSERT_GT(open.back().z, 12.0f);
    float widest = 0.0f;
    for (std::size_t i = 0; i < open.size(); ++i) {
        widest = std::max(widest, glm::distance(open[i], past[i]));
    }
    EXPECT_LT(widest, 0.05f) << "went round the bodies as if they stood";
}

TEST(ContestantHeadshot, HeadFliesAwayFromTheShooterAndGoesLater) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    const platform::Ref<platform::GameObject> head = npc->playerHead;
    const platform::Ref<platform::SphereCollider> headCollider(
        head->GetComponent<platform::SphereCollider>());
    const Vec3 sniper(0.0f, 8.0f, -30.0f);
    const Vec3 toSniper = glm::normalize(sniper - head->GetTransform().Position());
    const Vec3 headAt = head->GetTransform().Position();

    npc->TakeHit();
    npc->TurnOffHead(sniper);
    EXPECT_EQ(world.SavedInt("totalKill"), 1);
    EXPECT_EQ(world.SavedInt("headshot"), 1);
    EXPECT_EQ(head->GetTransform().Parent(), nullptr);
    EXPECT_NEAR(glm::distance(head->GetTransform().Position(), headAt), 0.0f, 1e-5f);
    auto* body = head->GetComponent<platform::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->UseGravity());
    EXPECT_FALSE(body->IsKinematic());
    const Vec3 expected = (4.0f * platform::kUp - 10.0f * toSniper) / body->Mass();
    EXPECT_NEAR(glm::distance(body->Velocity(), expected), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(body->AngularVelocity(), Vec3(-20.0f, 8.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_EQ(world.NpcEvents(npc->Name()), (std::vector<std::string>{"dead", "headshot"}));

    world.Step();
    EXPECT_FALSE(headCollider);
    // Away from the shooter (who is behind, along -z) and up.
    EXPECT_GT(head->GetTransform().Position().z, headAt.z);
    world.RunSeconds(2.3);
    EXPECT_TRUE(head);
    world.RunSeconds(0.3);
    EXPECT_FALSE(head);

    // Nothing left to knock off.
    npc->TurnOffHead(sniper);
    EXPECT_EQ(world.SavedInt("headshot"), 1);
}

TEST(ContestantHeadshot, HeadShotOnABodyAlreadyDownCountsNoSecondKill) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    npc->TakeHit();
    world.RunSeconds(1.0);
    // What hit resolution does for a head hit: TakeHit, then TurnOffHead.
    npc->TakeHit();
    npc->TurnOffHead(Vec3(0.0f, 8.0f, -30.0f));
    EXPECT_EQ(world.SavedInt("totalKill"), 1);
    EXPECT_EQ(world.SavedInt("headshot"), 1);
    EXPECT_EQ(npc->playerHead->GetTransform().Parent(), nullptr);
    // The clean-up skips the head collider that is already gone.
    world.RunSeconds(2.7);
    EXPECT_EQ(npc->ColliderCount(), 0u);
    EXPECT_EQ(CountInFigure<platform::Collider>(npc->GetGameObject()), 0u);
}

}  // namespace
}  // namespace contestants_test
