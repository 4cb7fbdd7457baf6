// Running on green, stopping on red, failing to stop, moving again after a
// stop, being marked, and the all-fail red light.

#include <gtest/gtest.h>

#include <algorithm>

#include "contestants/ContestantWorld.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/SphereCollider.h"

namespace contestants_test {
namespace {

using platform::Vec3;

platform::NavMeshAgent* Agent(game::NpcController* npc) {
    return npc->navMeshAgent.Get();
}
platform::Animator* Anim(game::NpcController* npc) {
    return npc->GetComponent<platform::Animator>();
}

// A figure that stands `distance` units short of the finish line.
Vec3 ShortOfLine(float distance) {
    return Vec3(0.0f, 0.0f, ContestantWorld::kFinishLineZ - distance);
}

TEST(ContestantRunning, GreenLightRunsAtAFreshSpeedTowardTheFinish) {
    ContestantWorld world;
    ContestantWorld::Tuning tuning;
    tuning.minSpeed = 2.0f;
    tuning.maxSpeed = 4.0f;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), tuning);
    // Waiting: nowhere to go until the first green light.
    EXPECT_FALSE(Agent(npc)->HasPath());
    EXPECT_FLOAT_EQ(npc->FinishTarget().z, world.finishPoint->GetTransform().Position().z);
    EXPECT_FLOAT_EQ(npc->EscapeTarget().z, world.escapePoint->GetTransform().Position().z);

    std::vector<float> speeds;
    for (int light = 0; light < 12; ++light) {
        npc->SetRunning(true);
        EXPECT_TRUE(npc->Running());
        speeds.push_back(npc->RunSpeed());
        EXPECT_GE(npc->RunSpeed(), 2.0f);
        EXPECT_LE(npc->RunSpeed(), 4.0f);
        EXPECT_FLOAT_EQ(Agent(npc)->speed, npc->RunSpeed());
    }
    EXPECT_NE(*std::min_element(speeds.begin(), speeds.end()),
              *std::max_element(speeds.begin(), speeds.end()));
    EXPECT_TRUE(Anim(npc)->GetBool("Run"));
    EXPECT_FLOAT_EQ(Anim(npc)->Speed(), 1.0f);
    ASSERT_TRUE(Agent(npc)->Enabled());
    EXPECT_TRUE(Agent(npc)->HasPath());
    EXPECT_NEAR(Agent(npc)->Destination().z, 70.0f, 0.5f);

    const float before = npc->GetTransform().Position().z;
    world.RunSeconds(1.0);
    EXPECT_GT(npc->GetTransform().Position().z, before + 1.0f);
}

// Each clean stop makes the next red light a little safer for the figure:
// its chance (out of 100) of failing to stop falls by 0.2 a stop, below 0
// too.
TEST(ContestantRunning, EveryStopLowersTheStopFailChanceByATenthOfTwo) {
    ContestantWorld world;
    ContestantWorld::Tuning tuning;
    tuning.stopFailChance = 0.5f;  // under any draw of 1 to 100: never fails
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), tuning);
    ASSERT_FLOAT_EQ(npc->stopFailChance, 0.5f);
    for (int stops = 1; stops <= 5; ++stops) {
        npc->SetRunning(true);
        world.RunSeconds(0.25);
        npc->SetRunning(false);
        world.RunSeconds(0.25);
        EXPECT_NEAR(npc->stopFailChance, 0.5f - 0.2f * static_cast<float>(stops), 1e-5f) << "after " << stops;
    }
    EXPECT_EQ(world.manager->NumOfFailed(), 0);
}

TEST(ContestantRunning, CleanStopFreezesTheRunningPoseWhereItStands) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    npc->SetRunning(true);
    world.RunSeconds(1.0);
    npc->SetRunning(false);
    const Vec3 stoppedAt = npc->GetTransform().Position();
    world.RunSeconds(3.0);

    EXPECT_FALSE(npc->Running());
    EXPECT_FALSE(Agent(npc)->Enabled());
    EXPECT_NEAR(glm::distance(npc->GetTransform().Position(), stoppedAt), 0.0f, 1e-4f);
    // Frozen mid-stride: the animation stops but "Run" stays set.
    EXPECT_FLOAT_EQ(Anim(npc)->Speed(), 0.0f);
    EXPECT_TRUE(Anim(npc)->GetBool("Run"));
    EXPECT_EQ(world.manager->NumOfFailed(), 0);
    EXPECT_FALSE(npc->SuddenDeath());

    npc->SetRunning(true);
    world.RunSeconds(0.5);
    EXPECT_GT(npc->GetTransform().Position().z, stoppedAt.z + 0.3f);
    EXPECT_FLOAT_EQ(Anim(npc)->Speed(), 1.0f);
}

// What one red light does to a contestant, by where it stands and its chances.
struct RedLightCase {
    const char* name;
    float distanceToLine;
    float stopFailChance;
    float lateStopFailChance;
    bool finishedBefore;
    int failedAtOnce;      // counted when the light turns
    bool markedAfterHalf;  // 0.6 s later
    int failedAfterLate;   // 2.2 s later, after the late-mistake check
    bool markedAfterLate;
    bool agentOnAfterLate;
    float stopFailChanceAfter;
};

class RedLight : public ::testing::TestWithParam<RedLightCase> {};

TEST_P(RedLight, StopsFailsOrMovesAgainAsItsChancesSay) {
    const RedLightCase& c = GetParam();
    ContestantWorld world;
    ContestantWorld::Tuning tuning;
    tuning.stopFailChance = c.stopFailChance;
    tuning.lateStopFailChance = c.lateStopFailChance;
    // Standing where the light finds it: a run before the red would move it.
    game::NpcController* npc = world.AddContestant(ShortOfLine(c.distanceToLine), tuning);
    // Level with the figure as it stands on the mesh, so the distance is exact.
    const Vec3 at = npc->GetTransform().Position();
    world.finishLine->GetTransform().SetPosition(Vec3(at.x, at.y, at.z + c.distanceToLine));
    if (c.finishedBefore) {
        platform::GameObject* volume = world.AddFinishVolume(200.0f);
        npc->OnTriggerEnter(*volume->GetComponent<platform::Collider>());
        ASSERT_TRUE(npc->IsFinished());
    }

    npc->SetRunning(false);
    EXPECT_EQ(world.manager->NumOfFailed(), c.failedAtOnce);
    EXPECT_FALSE(npc->SuddenDeath());
    world.RunSeconds(0.6);
    EXPECT_EQ(npc->SuddenDeath(), c.markedAfterHalf);
    world.RunSeconds(1.6);
    EXPECT_EQ(world.manager->NumOfFailed(), c.failedAfterLate);
    EXPECT_EQ(npc->SuddenDeath(), c.markedAfterLate);
    EXPECT_EQ(Agent(npc)->Enabled(), c.agentOnAfterLate);
    EXPECT_NEAR(npc->stopFailChance, c.stopFailChanceAfter, 1e-5f);
    if (c.finishedBefore) {
        // Marked where it stands: a finished contestant gets no destination.
        EXPECT_FALSE(Agent(npc)->HasPath());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Contestant, RedLight,
    ::testing::Values(
        // Near the line every stop is clean, whatever the chances.
        RedLightCase{"NearTheLine", 7.9f, 100.0f, 100.0f, false, 0, false, 0, false, false, 99.8f},
        // 8 units is no longer near.
        RedLightCase{"AtEightUnits", 8.0f, 100.0f, -1.0f, false, 1, true, 1, true, true, 100.0f},
        // Fails to stop: counted at once, marked half a second later, and
        // the chance is not lowered (it made no sudden stop).
        RedLightCase{"KeepsRunning", 20.0f, 100.0f, -1.0f, false, 1, true, 1, true, true, 100.0f},
        // Stops, then moves again: counted and marked together, 2 s later.
        RedLightCase{"MovesAgain", 20.0f, 0.0f, 100.0f, false, 0, false, 1, true, true, -0.2f},
        RedLightCase{"StopsForGood", 20.0f, 0.0f, -1.0f, false, 0, false, 0, false, false, -0.2f},
        // A finished contestant never fails to stop, but far from the line
        // it still gets the late-mistake check.
        RedLightCase{"FinishedFarFromTheLine", 20.0f, 100.0f, 100.0f, true, 0, false, 1, true, true, 99.8f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContestantFailing, CountedAtOnceButMarkedOnlyHalfASecondLater) {
    ContestantWorld world;
    ContestantWorld::Tuning tuning;
    tuning.stopFailChance = 100.0f;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), tuning);
    npc->SetRunning(true);
    world.RunSeconds(0.5);
    npc->SetRunning(false);
    const float z = npc->GetTransform().Position().z;

    world.RunSeconds(0.45);
    EXPECT_EQ(world.manager->NumOfFailed(), 1);
    EXPECT_FALSE(npc->SuddenDeath());
    // It did not stop: the agent carried it on.
    EXPECT_GT(npc->GetTransform().Position().z, z + 0.5f);
    world.RunSeconds(0.1);
    EXPECT_TRUE(npc->SuddenDeath());
    EXPECT_EQ(world.NpcEvents(npc->Name()), (std::vector<std::string>{"failed", "marked"}));
}

TEST(ContestantFailing, LateMistakeChanceOfZeroStillMovesOnceInAHundredAndOne) {
    // One contestant, many red lights far from the line: with a fail-to-stop
    // chance of 0 it always stops (the draw starts at 1), and with a
    // late-mistake chance of 0 it moves again only on a draw of 0.
    ContestantWorld world(11);
    ContestantWorld::Tuning tuning;
    tuning.stopFailChance = 0.0f;
    tuning.lateStopFailChance = 0.0f;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), tuning);
    const int reds = 1010;
    int failedAtOnce = 0;
    for (int red = 0; red < reds; ++red) {
        const int before = world.manager->NumOfFailed();
        npc->SetRunning(false);
        failedAtOnce += world.manager->NumOfFailed() - before;
        world.engine.Frame(2.05);  // one long frame past the 2 s check
    }
    EXPECT_EQ(failedAtOnce, 0);
    EXPECT_NEAR(npc->stopFailChance, -0.2f * reds, 0.05f);
    // Expected 10 of 1010; the seeded draws must land near it. (The light
    // waits for the contestant once, however often it moves.)
    const auto events = world.NpcEvents(npc->Name());
    const auto moves = std::count(events.begin(), events.end(), "failed");
    EXPECT_GE(moves, 3);
    EXPECT_LE(moves, 22);
    EXPECT_EQ(world.manager->NumOfFailed(), 1);
}

TEST(ContestantFailing, MarkedContestantsTurnForTheEscapeOneTimeInThree) {
    ContestantWorld world(5);
    ContestantWorld::Tuning tuning;
    tuning.stopFailChance = 100.0f;
    std::vector<game::NpcController*> npcs;
    for (int i = 0; i < 60; ++i) {
        npcs.push_back(world.AddContestant(Vec3(-12.0f + 0.4f * i, 0.0f, 0.0f), tuning));
    }
    for (auto* npc : npcs) {
        npc->SetRunning(true);
        npc->SetRunning(false);
    }
    world.RunSeconds(0.6);
    int escaping = 0;
    for (auto* npc : npcs) {
        ASSERT_TRUE(npc->SuddenDeath());
        const bool toEscape = npc->CurrentTarget() == npc->EscapeTarget();
        escaping += toEscape;
        EXPECT_NEAR(Agent(npc)->Destination().z, toEscape ? -5.0f : 70.0f, 0.5f);
    }
    EXPECT_GE(escaping, 10);
    EXPECT_LE(escaping, 30);
}

// A marked runner flees at a jog worked out from its stops (2 less half its
// stop count; turning back adds its run-back speed), not at its green-light
// sprint, and never slower than 1.
TEST(ContestantFailing, MarkedContestantsFleeAtAPaceWorkedOutFromTheirStops) {
    struct Case {
        int cleanStops;
        float toFinish;
        float toEscape;
    };
    for (const Case& c : {Case{0, 2.0f, 1.5f}, Case{4, 1.6f, 2.5f}, Case{15, 1.0f, 5.25f}}) {
        SCOPED_TRACE(testing::Message() << c.cleanStops << " clean stops");
        ContestantWorld world(7);
        ContestantWorld::Tuning tuning;
        tuning.minSpeed = 4.5f;
        tuning.maxSpeed = 4.5f;
        game::NpcController* npc = world.AddContestant(Vec3(0.0f), tuning);
        for (int stop = 0; stop < c.cleanStops; ++stop) {
            npc->SetRunning(true);
            npc->SetRunning(false);
        }
        npc->stopFailChance = 100.0f;
        npc->SetRunning(true);
        npc->SetRunning(false);
        world.RunSeconds(0.6);
        ASSERT_TRUE(npc->SuddenDeath());
        const bool toEscape = npc->CurrentTarget() == npc->EscapeTarget();
        EXPECT_NEAR(Agent(npc)->speed, toEscape ? c.toEscape : c.toFinish, 1e-4f);
    }
}

TEST(ContestantAllFail, HeadGrowsAndMovesBackAndEveryPendingRoutineReportsButOneShotEndsTheWait) {
    ContestantWorld world;
    ContestantWorld::Tuning tuning;
    tuning.stopFailChance = 0.0f;
    tuning.lateStopFailChance = 100.0f;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f), tuning);
    auto* head = npc->playerHead->GetComponent<platform::SphereCollider>();
    const float radius = head->Radius();
    const Vec3 center = head->Center();

    // The manager stops it first (a clean stop with a late check pending),
    // then makes it fail.
    npc->SetRunning(false);
    npc->NpcFailForAll();
    EXPECT_FLOAT_EQ(head->Radius(), 3.0f * radius);
    EXPECT_FLOAT_EQ(head->Center().z, center.z - 1.5f);
    EXPECT_FLOAT_EQ(head->Center().x, center.x);
    EXPECT_FLOAT_EQ(head->Center().y, center.y);
    EXPECT_EQ(world.manager->NumOfFailed(), 1);
    world.RunSeconds(0.6);
    EXPECT_TRUE(npc->SuddenDeath());
    EXPECT_TRUE(Agent(npc)->Enabled());
    // The late-mistake check of the same red light reports it again (the
    // kill indicator shows once more), yet the light waits for it once: a
    // contestant counted twice once kept the light red for good.
    world.RunSeconds(1.6);
    EXPECT_EQ(world.NpcEvents(npc->Name()), (std::vector<std::string>{"failed", "marked", "failed"}));
    EXPECT_EQ(world.manager->NumOfFailed(), 1);
    npc->TakeHit();
    EXPECT_EQ(world.manager->NumOfFailed(), 0);
}

}  // namespace
}  // namespace contestants_test
