/*
 * Plays a level to each of its endings and checks the traced steps, the saved progress and the
 * objects left visible. EndingLevel builds a level already in play with known kill counts and one
 * boss; a test then calls the manager as contestants and bosses would, and steps frames for
 * anything delayed. Trace checks take a mark first, so the set-up's own events stay out of the
 * comparison. Later tests cover the boss phase, the drawing of a boss among several, and
 * restarting.
 */
#include <functional>

#include <gtest/gtest.h>

#include "LevelTestSupport.h"
#include "level/EnvironmentManager.h"

namespace {

using game::GameState;
using level_test::Level;
using level_test::TestBoss;
using level_test::Words;

// The steps of the endings, as the trace shows them.
const std::vector<std::string> kStepWords = {"state",
                                             "design",
                                             "attribution",
                                             "progression",
                                             "prefs gamesPlayed",
                                             "prefs mistakesMade",
                                             "prefs currentMap",
                                             "prefs level",
                                             "ui CloseInGameUI",
                                             "ui OpenGameOverUI",
                                             "ui OpenWinUI",
                                             "ui OpenFailUI",
                                             "ui FailResultTextControl"};

// A level in play, with the tower objects of the end scenes, saved level 7,
// 12 kills and 4 headshots so far, and one boss.
struct EndingLevel : Level {
    // The order matters: the manager gets its objects before Begin runs its first frame, and the
    // session counts come after Begin because GameStart resets them.
    EndingLevel() {
        platform::GameObject* environment = scene.CreateObject("Environment");
        manager->environmentManager = environment->AddComponent<game::EnvironmentManager>();
        player = scene.CreateObject("Player");
        tower = scene.CreateObject("SniperTower");
        towerGuard = scene.CreateObject("TowerGuard");
        killerGuard = scene.CreateObject("KillerGuard");
        // Hidden at first, so that finding them active later proves the ending showed them.
        for (platform::GameObject* hidden : {tower, towerGuard, killerGuard}) {
            hidden->SetActive(false);
        }
        manager->player = player;
        manager->sniperTower = tower;
        manager->towerGuard = towerGuard;
        manager->killerGuard = killerGuard;
        boss = AddBoss("OldMan");
        // Level and map get different numbers, so a step that used one for the other would show.
        engine.GetPrefs().SetInt("level", 7);
        engine.GetPrefs().SetInt("currentMap", 3);
        Begin();
        manager->AddBoss(boss->GetGameObject());
        manager->numOfAlive = 5;
        engine.GetPrefs().SetInt("session_kill", 12);
        engine.GetPrefs().SetInt("session_headshot", 4);
        Step(2);
    }
    platform::GameObject* player = nullptr;
    platform::GameObject* tower = nullptr;
    platform::GameObject* towerGuard = nullptr;
    platform::GameObject* killerGuard = nullptr;
    TestBoss* boss = nullptr;
};

// One escape is a fail report, the escape itself and the contestant leaving. The allowance starts
// at 3, so the third round ends the level. Each round also takes two off numOfAlive, one in
// PlayerEscaped and one in PlayerLeftDecrement.
void EscapeThreeTimes(game::GeneralManager& manager) {
    for (int i = 0; i < 3; ++i) {
        manager.IncrementNumberOfFailed();
        manager.PlayerEscaped();
        manager.PlayerLeftDecrement();
    }
}

// Each case gets a fresh level. atOnce holds the steps traced during the ending call itself,
// oneSecondLater those of the fourth frame after it.
TEST(EndingsTest, EachEndingRunsItsStepsInOrder) {
    struct Case {
        const char* name;
        std::function<void(EndingLevel&)> end;
        std::vector<std::string> atOnce;
        std::vector<std::string> oneSecondLater;
    };
    const std::vector<std::string> failScreens = {"ui CloseInGameUI", "ui OpenGameOverUI", "ui OpenFailUI"};
    // Takes the list by value, so failScreens stays unchanged for the next case.
    auto with = [](std::vector<std::string> words, const std::string& last) {
        words.push_back(last);
        return words;
    };
    // The figures come from the set-up: 12 kills, 4 headshots and saved level 7. The argument of
    // FailResultTextControl tells a wrong shot (true) from either kind of escape (false).
    const std::vector<Case> cases = {
        {"passed",
         [](EndingLevel& l) { l.manager->LevelPassed(); },
         {"design Kill:Normal 12", "design Kill:Headshot 4", "state GameEnd", "ui CloseInGameUI",
          "ui OpenGameOverUI", "ui OpenWinUI", "attribution af_level 7", "progression complete 7",
          "prefs currentMap"},
         std::vector<std::string>{}},
        {"wrong shot",
         [](EndingLevel& l) { l.manager->LevelFailed(); },
         {"design Kill:Normal 12", "design Kill:Headshot 4", "state GameEnd", "prefs gamesPlayed",
          "attribution af_level 7", "progression fail 7", "prefs mistakesMade"},
         with(failScreens, "ui FailResultTextControl [true]")},
        {"escapes",
         [](EndingLevel& l) { EscapeThreeTimes(*l.manager); },
         {"design Kill:Normal 12", "design Kill:Headshot 4", "state GameEnd", "prefs gamesPlayed",
          "prefs mistakesMade"},
         with(failScreens, "ui FailResultTextControl [false]")},
        {"boss escaped",
         [](EndingLevel& l) { l.manager->BossEscaped(); },
         {"state GameEnd", "prefs gamesPlayed", "prefs mistakesMade"},
         with(failScreens, "ui FailResultTextControl [false]")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EndingLevel level;
        size_t mark = level.Mark();
        c.end(level);
        // The lists must match whole, so an extra, missing or reordered step fails. "prefs level"
        // is among the watched words but in no expected list, so an ending that wrote the level
        // number would fail here too. Steps not named in kStepWords pass unnoticed.
        EXPECT_EQ(Words(level.engine, mark, kStepWords), c.atOnce);
        EXPECT_EQ(level.manager->CurrentState(), GameState::GameEnd);

        // The fail screens come one second after the ending, not before.
        mark = level.Mark();
        level.Step(3);  // 0.75 s
        EXPECT_EQ(Words(level.engine, mark, kStepWords), std::vector<std::string>{});
        // The fourth frame of 0.25 s brings the time to exactly 1 s.
        level.Step(1);
        EXPECT_EQ(Words(level.engine, mark, kStepWords), c.oneSecondLater);
        // Only the passed case has nothing delayed, so an empty list tells it apart: there the
        // player stays visible and the tower objects stay hidden.
        const bool failScene = !c.oneSecondLater.empty();
        EXPECT_EQ(level.player->ActiveSelf(), !failScene);
        EXPECT_EQ(level.towerGuard->ActiveSelf(), failScene);
        EXPECT_EQ(level.tower->ActiveSelf(), failScene);
        EXPECT_EQ(level.killerGuard->ActiveSelf(), failScene);
    }
}

TEST(EndingsTest, PassingAdvancesTheMapButNotTheLevelNumber) {
    EndingLevel level;
    level.manager->LevelPassed();
    EXPECT_EQ(level.engine.GetPrefs().GetInt("level"), 7);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("currentMap"), 4);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("gamesPlayed"), 0);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("mistakesMade"), 0);
    // The level number moves in a separate call, which is why the passed ending above still
    // reports level 7.
    level.manager->UpdateLevelNumber();
    EXPECT_EQ(level.engine.GetPrefs().GetInt("level"), 8);
}

TEST(EndingsTest, FailingKeepsTheMapAndCountsAGameAndAMistake) {
    EndingLevel level;
    // No frame is stepped afterwards: both counts are saved within the call, ahead of the delayed
    // fail screens.
    level.manager->LevelFailed();
    EXPECT_EQ(level.engine.GetPrefs().GetInt("currentMap"), 3);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("gamesPlayed"), 1);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("mistakesMade"), 1);
}

TEST(EndingsTest, SkippingAMapAdvancesItWithoutTheLevelNumber) {
    EndingLevel level;
    level.manager->SkipMap();
    EXPECT_EQ(level.engine.GetPrefs().GetInt("currentMap"), 4);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("level"), 7);
}

TEST(EndingsTest, NoCountLeftBringsTheBossPhaseWhichKeepsPlay) {
    EndingLevel level;
    const size_t mark = level.Mark();
    // Five calls use up the numOfAlive of 5. With a boss registered this activates it instead of
    // passing the level; the test without a boss below shows the other branch.
    for (int i = 0; i < 5; ++i) {
        level.manager->PlayerLeftDecrement();
    }
    EXPECT_TRUE(level.manager->BossActive());
    EXPECT_EQ(level.boss->activations, 1);
    EXPECT_EQ(level.manager->CurrentState(), GameState::Play);
    EXPECT_EQ(Words(level.engine, mark, {"ui CloseLightUI", "ui ClosePlayerCountText"}),
              (std::vector<std::string>{"ui CloseLightUI", "ui ClosePlayerCountText"}));
    // The light cycle stands still for the rest of the level.
    EXPECT_EQ(level.FramesUntilLightChange(100), -1);
    // TestBoss::Die calls LevelPassed on the current manager, so the boss's death is what ends the
    // level.
    level.boss->Die();
    EXPECT_EQ(level.manager->CurrentState(), GameState::GameEnd);
}

TEST(EndingsTest, TheLastEscapeThatEmptiesTheRaceStillEndsByEscapes) {
    EndingLevel level;
    // The count goes 5, 3, 1 over two escapes; PlayerEscaped in the third takes it to 0 before the
    // contestant leaves.
    level.manager->numOfAlive = 5;  // 1 left before the third escape
    EscapeThreeTimes(*level.manager);
    // The boss phase came first (its count ran out inside the third escape),
    // then the escape ending latched and ended the level.
    EXPECT_EQ(level.boss->activations, 1);
    EXPECT_TRUE(level.manager->PlayerEscapedLatched());
    EXPECT_EQ(level.manager->CurrentState(), GameState::GameEnd);
    // Still one mistake, so the ending ran once although the boss phase began in the same escape.
    EXPECT_EQ(level.engine.GetPrefs().GetInt("mistakesMade"), 1);
}

TEST(EndingsTest, NoBossPhaseAfterTheEscapeLatch) {
    EndingLevel level;
    // BossEscaped sets the latch first. The five calls below then empty the race just as in the
    // boss phase test, but must not activate the boss.
    level.manager->BossEscaped();
    for (int i = 0; i < 5; ++i) {
        level.manager->PlayerLeftDecrement();
    }
    EXPECT_FALSE(level.manager->BossActive());
    EXPECT_EQ(level.boss->activations, 0);
}

// Each seed gives one pick among three bosses, so each should win about 600 / 3 = 200 times. The
// standard deviation is sqrt(600 * 1/3 * 2/3), about 11.5, and four of them allow 154 to 246. The
// seeds are fixed, so a given build repeats its result.
TEST(EndingsTest, TheBossIsDrawnAmongTheRegisteredOnesAndOnlyOnceEach) {
    constexpr int kSeeds = 600;
    int picked[3] = {0, 0, 0};
    for (int seed = 1; seed <= kSeeds; ++seed) {
        Level level(static_cast<std::uint64_t>(seed));
        TestBoss* bosses[3] = {level.AddBoss("A"), level.AddBoss("B"), level.AddBoss("C")};
        level.Step(1);
        for (TestBoss* boss : bosses) {
            level.manager->AddBoss(boss->GetGameObject());
        }
        game::Boss* current = level.manager->GetCurrentBoss();
        // A boss registering again is neither added nor a cause for a new draw.
        for (int again = 0; again < 10; ++again) {
            // A fresh draw would change the pick two times in three, so ten repeats on each of 600
            // seeds would reveal one.
            level.manager->AddBoss(bosses[again % 3]->GetGameObject());
        }
        ASSERT_EQ(level.manager->bosses.size(), 3u);
        ASSERT_EQ(level.manager->GetCurrentBoss(), current);
        for (int i = 0; i < 3; ++i) {
            // TestBoss has Boss as its second base, so the comparison converts bosses[i] to its
            // Boss part, whose address can differ from the object's own.
            picked[i] += current == bosses[i] ? 1 : 0;
        }
    }
    for (int count : picked) {
        EXPECT_NEAR(count, kSeeds / 3.0, 4.0 * std::sqrt(kSeeds * 2.0 / 9.0));
    }
}

TEST(EndingsTest, AnObjectWithoutABossIsNotRegistered) {
    Level level;
    level.Step(1);
    // Both an object with no Boss component and a null pointer are ignored, and the current boss
    // stays null.
    level.manager->AddBoss(level.scene.CreateObject("NotABoss"));
    level.manager->AddBoss(nullptr);
    EXPECT_TRUE(level.manager->bosses.empty());
    EXPECT_EQ(level.manager->GetCurrentBoss(), nullptr);
}

TEST(EndingsTest, WithoutABossTheEmptyRacePassesTheLevel) {
    Level level;
    level.Begin();
    level.manager->numOfAlive = 1;
    level.manager->PlayerLeftDecrement();
    EXPECT_EQ(level.manager->CurrentState(), GameState::GameEnd);
}

TEST(EndingsTest, RestartLoadsTheGameSceneAgain) {
    Level level;
    int loaded = -1;
    // The scene builder stores the index it was built under; loaded stays -1 if it never runs. It
    // captures a local by reference, so the load must happen within this test.
    level.engine.Scenes().RegisterScene(1, "Game",
                                        [&](platform::Scene& scene) { loaded = scene.BuildIndex(); });
    level.Step(1);
    level.manager->RestartGame();
    level.Step(1);
    EXPECT_EQ(loaded, 1);
    // The new scene creates no manager, so Instance must be empty once the old scene's manager is
    // gone.
    EXPECT_FALSE(game::GeneralManager::Instance);
}

}  // namespace
