// The loop from one level to the next through the real scenes: a completed
// prize claimed through a rewarded ad or given up, and a gun chosen in the
// shop that the loadout then holds.

#include <string>

#include <gtest/gtest.h>

#include "GameRun.h"
#include "level/GeneralManager.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Services.h"
#include "weapons/Scope.h"

namespace {

using game::GeneralManager;
using scene_test::GameRun;

bool Shown(GameRun& run, const std::string& name) {
    platform::GameObject* object = run.Object(name);
    return object != nullptr && object->ActiveInHierarchy();
}

// From the loading scene (which brings the ad mediation up) to the fourth
// level of a block just passed: its prize is complete and on offer.
struct CompletePrize {
    CompletePrize() : run(GameRun::Setup{.startScene = 0, .savedInts = {{"level", 4}}}) {
        run.Seconds(5.0);  // the loading scene, then both ads loaded
        EXPECT_TRUE(GeneralManager::Instance);
        if (GeneralManager* manager = GeneralManager::Instance.Get()) {
            manager->LevelPassed();
        }
        run.Seconds(4.0);  // the win panel, then the prize revealed
    }
    GameRun run;
};

TEST(LevelLoop, ACompletePrizeClaimedThroughARewardedAdIsUnlockedAndInTheShop) {
    CompletePrize level;
    GameRun& run = level.run;
    ASSERT_TRUE(Shown(run, "watchAdButton"));
    EXPECT_TRUE(Shown(run, "loseItButton"));
    EXPECT_FALSE(Shown(run, "nextLevelButton"));
    run.Tap("watchAdButton");
    run.Seconds(1.0);
    EXPECT_TRUE(Shown(run, "AdPanel")) << "the ad is on screen";
    run.Seconds(5.0);  // the ad runs to its end and pays out
    EXPECT_FALSE(Shown(run, "AdPanel"));
    EXPECT_EQ(run.engine->GetPrefs().GetInt("Boomstick"), 1);
    run.Seconds(2.0);  // the score screen counts
    ASSERT_TRUE(Shown(run, "nextLevelButton"));
    run.Tap("nextLevelButton");
    run.Frames(2);
    EXPECT_EQ(run.engine->GetPrefs().GetInt("level"), 5);
    // The new level's shop offers the gun.
    platform::GameObject* card = run.Object("Card_Boomstick");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->GetTransform().Find("Unlocked")->GetGameObject().ActiveSelf());
    EXPECT_FALSE(card->GetTransform().Find("Locked")->GetGameObject().ActiveSelf());
}

TEST(LevelLoop, AnAdThatFailsToShowLosesNothingAndThePrizeStaysOnOffer) {
    CompletePrize level;
    GameRun& run = level.run;
    auto* services = run.engine->GetSystem<platform::Services>();
    dynamic_cast<platform::LocalAdService&>(services->Ads()).Simulation().displayFailProbability = 1.0f;
    run.Tap("watchAdButton");
    run.Seconds(3.0);  // the failure, and the unit loaded again
    EXPECT_FLOAT_EQ(run.engine->GetPrefs().GetFloat("Boomstick_progress"), 100.0f);
    EXPECT_EQ(run.engine->GetPrefs().GetInt("Boomstick"), 0);
    EXPECT_TRUE(Shown(run, "watchAdButton"));
    // The next try, with the ad working again, claims it.
    dynamic_cast<platform::LocalAdService&>(services->Ads()).Simulation().displayFailProbability = 0.0f;
    run.Tap("watchAdButton");
    run.Seconds(6.0);
    EXPECT_EQ(run.engine->GetPrefs().GetInt("Boomstick"), 1);
}

TEST(LevelLoop, AGivenUpPrizeReturnsToNothingAndTheScoreFollows) {
    CompletePrize level;
    GameRun& run = level.run;
    ASSERT_TRUE(Shown(run, "loseItButton"));
    run.Tap("loseItButton");
    EXPECT_FLOAT_EQ(run.engine->GetPrefs().GetFloat("Boomstick_progress"), 0.0f);
    EXPECT_EQ(run.engine->GetPrefs().GetInt("Boomstick"), 0);
    EXPECT_TRUE(Shown(run, "ScoreUI"));
    EXPECT_FALSE(Shown(run, "watchAdButton"));
    run.Seconds(2.0);
    EXPECT_TRUE(Shown(run, "nextLevelButton"));
}

TEST(LevelLoop, AGunChosenInTheShopIsTheOneTheNextLevelHolds) {
    GameRun run(GameRun::Setup{.savedInts = {{"Wildfire", 1}}});
    run.Frames(2);
    run.Tap("ShopBtn");
    run.Tap("SecondaryTab");
    run.Tap("Card_Wildfire");
    run.Tap("CloseShopBtn");
    EXPECT_EQ(run.engine->GetPrefs().GetString("currentSecondaryGun"), "Wildfire");
    auto* scope = run.Scene().FindObjectOfType<game::Scope>();
    ASSERT_NE(scope, nullptr);
    ASSERT_NE(scope->SecondaryGunComponent(), nullptr);
    EXPECT_EQ(scope->SecondaryGunComponent()->GetGameObject().Name(), "Wildfire");
    // And the next load of the level reads it from the save.
    GeneralManager::Instance.Get()->RestartGame();
    run.Frames(2);
    scope = run.Scene().FindObjectOfType<game::Scope>();
    EXPECT_EQ(scope->SecondaryGunComponent()->GetGameObject().Name(), "Wildfire");
}

}  // namespace
