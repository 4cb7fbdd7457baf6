// Reaching a "Finish" volume: a finish for a contestant in good standing, an
// escape for a marked one; and the rocket contact.

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "contestants/ContestantWorld.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collider.h"

namespace contestants_test {
namespace {

using platform::Vec3;

platform::Collider& VolumeTagged(ContestantWorld& world, const char* tag) {
    platform::GameObject* volume = world.AddFinishVolume(300.0f);  // far off, so only the direct call counts
    volume->SetTag(tag);
    return *volume->GetComponent<platform::Collider>();
}

// Marks a contestant the way a red light does: it fails to stop.
void Mark(ContestantWorld& world, game::NpcController* npc) {
    const float chance = npc->stopFailChance;
    npc->stopFailChance = 100.0f;
    npc->SetRunning(true);
    npc->SetRunning(false);
    world.RunSeconds(0.6);
    npc->stopFailChance = chance;
    ASSERT_TRUE(npc->SuddenDeath());
}

TEST(ContestantFinish, FinishingStaysInTheListAndDances) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    npc->SetRunning(true);
    npc->OnTriggerEnter(VolumeTagged(world, "Finish"));

    EXPECT_TRUE(npc->IsFinished());
    EXPECT_FALSE(npc->IsActive());
    EXPECT_TRUE(world.InPlayerList(npc));
    EXPECT_EQ(world.manager->numOfAlive, 99);
    EXPECT_EQ(world.manager->EscapedPlayerAllowance(), 3);
    auto* animator = npc->GetComponent<platform::Animator>();
    EXPECT_FALSE(animator->GetBool("Run"));
    EXPECT_TRUE(animator->GetBool("Dance"));
    EXPECT_EQ(world.NpcEvents(npc->Name()), std::vector<std::string>{"finished"});

    // After a red light's stop, a green light switches the agent on and sets
    // "Run" beside "Dance", but gives it nowhere to go.
    npc->SetRunning(false);
    EXPECT_FALSE(npc->navMeshAgent->Enabled());
    npc->SetRunning(true);
    EXPECT_TRUE(animator->GetBool("Run"));
    EXPECT_TRUE(animator->GetBool("Dance"));
    EXPECT_TRUE(npc->navMeshAgent->Enabled());
    EXPECT_FALSE(npc->navMeshAgent->HasPath());
    // Touching a finish again changes nothing.
    npc->OnTriggerEnter(VolumeTagged(world, "Finish"));
    EXPECT_EQ(world.manager->numOfAlive, 99);
    world.Step();
    EXPECT_NE(world.scene.Find(npc->Name()), nullptr);
}

TEST(ContestantFinish, MarkedContestantEscapesAndLeavesTheScene) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    Mark(world, npc);
    ASSERT_EQ(world.manager->NumOfFailed(), 1);
    const platform::Ref<platform::GameObject> figure(&npc->GetGameObject());
    const std::string name = npc->Name();

    npc->OnTriggerEnter(VolumeTagged(world, "Finish"));
    EXPECT_FALSE(world.InPlayerList(npc));
    EXPECT_EQ(world.manager->EscapedPlayerAllowance(), 2);
    EXPECT_EQ(world.manager->NumOfFailed(), 0);
    // Once through the kill inside the escape, once as a contestant that left.
    EXPECT_EQ(world.manager->numOfAlive, 98);
    EXPECT_EQ(world.SavedInt("session_escape_allowance"), 2);
    EXPECT_EQ(world.NpcEvents(name), (std::vector<std::string>{"failed", "marked", "escaped"}));
    world.Step();
    EXPECT_FALSE(figure);
}

// On a red light the crowd stands frozen about a marked contestant until it
// has escaped or been shot: closed round it shoulder to shoulder, they must
// not hold it in, and it must not shove them off their spots.
TEST(ContestantFinish, MarkedContestantEscapesThroughAFrozenRingAroundIt) {
    ContestantWorld world;
    world.AddFinishVolume(62.0f);
    world.AddFinishVolume(10.0f);  // the way back, should it turn for its escape point
    const Vec3 centre(0.0f, 0.0f, 30.0f);
    game::NpcController* marked = world.AddContestant(centre);
    std::vector<game::NpcController*> ring;
    constexpr int kRing = 10;
    for (int i = 0; i < kRing; ++i) {
        const float angle = 6.2831853f * static_cast<float>(i) / kRing;
        ring.push_back(world.AddContestant(centre + 0.75f * Vec3(std::cos(angle), 0.0f, std::sin(angle))));
    }
    world.Step();
    std::vector<Vec3> spots;
    for (game::NpcController* npc : ring) {
        npc->SetRunning(false);
        spots.push_back(npc->GetTransform().Position());
    }
    Mark(world, marked);
    const platform::Ref<platform::GameObject> figure(&marked->GetGameObject());

    for (int frame = 0; frame < 60 * 30 && figure; ++frame) {
        world.Step();
    }
    EXPECT_FALSE(figure) << "held in by the frozen ring";
    EXPECT_EQ(world.manager->EscapedPlayerAllowance(), 2);
    for (int i = 0; i < kRing; ++i) {
        EXPECT_EQ(ring[static_cast<size_t>(i)]->GetTransform().Position(), spots[static_cast<size_t>(i)])
            << "ring contestant " << i << " was moved";
    }
}

TEST(ContestantFinish, OtherContactsAndDeadContestantsDoNotFinish) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    npc->OnTriggerEnter(VolumeTagged(world, "Untagged"));
    npc->OnTriggerEnter(VolumeTagged(world, "NPC"));
    EXPECT_FALSE(npc->IsFinished());
    EXPECT_EQ(world.manager->numOfAlive, 100);

    npc->TakeHit();
    npc->OnTriggerEnter(VolumeTagged(world, "Finish"));
    EXPECT_FALSE(npc->IsFinished());
    EXPECT_EQ(world.manager->numOfAlive, 100);
}

TEST(ContestantFinish, RocketContactIsAHit) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    npc->OnTriggerEnter(VolumeTagged(world, "RpgHead"));
    EXPECT_TRUE(npc->IsDead());
    EXPECT_EQ(world.SavedInt("totalKill"), 1);
    EXPECT_EQ(world.manager->CurrentState(), game::GameState::GameEnd);
}

TEST(ContestantFinish, RunningThroughAFinishVolumeEndsTheRunOnContact) {
    // The whole way: agent, kinematic rag-doll, root trigger and volume.
    ContestantWorld world;
    world.AddFinishVolume(62.0f);
    // Behind them too: a marked contestant may turn back for its escape point.
    world.AddFinishVolume(45.0f);
    game::NpcController* good = world.AddContestant(Vec3(-3.0f, 0.0f, 52.0f));
    game::NpcController* marked = world.AddContestant(Vec3(3.0f, 0.0f, 52.0f));
    Mark(world, marked);
    const platform::Ref<platform::GameObject> markedFigure(&marked->GetGameObject());
    good->SetRunning(true);
    marked->SetRunning(true);

    for (int frame = 0; frame < 600 && !(good->IsFinished() && !markedFigure); ++frame) {
        world.Step();
    }
    EXPECT_TRUE(good->IsFinished());
    EXPECT_NEAR(good->GetTransform().Position().z, 62.0f, 1.5f);
    EXPECT_FALSE(markedFigure);
    EXPECT_EQ(world.manager->EscapedPlayerAllowance(), 2);
    EXPECT_EQ(world.manager->numOfAlive, 97);
}

}  // namespace
}  // namespace contestants_test
