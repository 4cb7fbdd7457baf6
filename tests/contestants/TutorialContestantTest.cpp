// The tutorial's contestant: where it differs from the race's.

#include <gtest/gtest.h>

#include "contestants/ContestantWorld.h"
#include "contestants/NpcTutorial.h"
#include "level/GameManagerTutorial.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace contestants_test {
namespace {

using platform::Vec3;

struct TutorialRace {
    TutorialRace() {
        tutorial = world.scene.CreateObject("TutorialManager")->AddComponent<game::GameManagerTutorial>();
        forward = world.scene.CreateObject("Forward");
        forward->GetTransform().SetPosition(Vec3(3, 0, 70));
        back = world.scene.CreateObject("Back");
        back->GetTransform().SetPosition(Vec3(-3, 0, -5));
    }
    game::NpcTutorial* Add(const Vec3& position) {
        platform::GameObject* figure = world.AddFigure("templates/TutorialContestant", position);
        auto* npc = figure->GetComponent<game::NpcTutorial>();
        npc->destination = forward;
        npc->backDestination = back;
        npc->_gameManagerTutorial = tutorial;
        npc->lateStopFailChance = -1.0f;
        world.Step();
        return npc;
    }

    ContestantWorld world;
    game::GameManagerTutorial* tutorial = nullptr;
    platform::GameObject* forward = nullptr;
    platform::GameObject* back = nullptr;
};

TEST(TutorialContestantTest, RunsForItsOwnTwoDestinationsAndJoinsTheTutorialsList) {
    TutorialRace race;
    game::NpcTutorial* npc = race.Add(Vec3(0, 0, 0));
    EXPECT_EQ(npc->FinishTarget(), Vec3(3, 0, 70));
    EXPECT_EQ(npc->EscapeTarget(), Vec3(-3, 0, -5));
    EXPECT_EQ(npc->CurrentTarget(), npc->FinishTarget());
    ASSERT_EQ(race.tutorial->playerList.size(), 1u);
    EXPECT_EQ(race.tutorial->playerList[0].Get(), npc);
    EXPECT_TRUE(race.world.manager->playerList.empty());
}

TEST(TutorialContestantTest, NearTheFinishLineARedLightStopsItCleanlyWithALogLine) {
    TutorialRace race;
    game::NpcTutorial* near = race.Add(Vec3(0, 0, ContestantWorld::kFinishLineZ - 5));
    game::NpcTutorial* far = race.Add(Vec3(4, 0, 0));
    near->stopFailChance = 100.0f;  // would always fail anywhere else
    far->stopFailChance = 0.0f;
    near->SetRunning(false);
    far->SetRunning(false);
    race.world.RunSeconds(1.0);
    EXPECT_EQ(race.world.engine.GetLog().CountCaptured("GOD MODE"), 1);
    EXPECT_FALSE(near->SuddenDeath());
    EXPECT_EQ(race.tutorial->NumOfFailed(), 0);
}

TEST(TutorialContestantTest, AWrongKillEndsTheTutorialAndCountsNoStatistics) {
    TutorialRace race;
    game::NpcTutorial* npc = race.Add(Vec3(0, 0, 0));
    const int kills = race.world.SavedInt("totalKill");
    const int heads = race.world.SavedInt("headshot");
    npc->TakeHit();
    npc->TurnOffHead(Vec3(0, 10, 20));
    race.world.Step();
    EXPECT_EQ(race.tutorial->CurrentState(), game::GameState::GameEnd);
    EXPECT_EQ(race.world.SavedInt("totalKill"), kills);
    EXPECT_EQ(race.world.SavedInt("headshot"), heads);
    // The head's collider went with the head shot.
    EXPECT_EQ(npc->playerHead->GetComponent<platform::Collider>(), nullptr);
    EXPECT_TRUE(race.tutorial->playerList.empty());
}

}  // namespace
}  // namespace contestants_test
