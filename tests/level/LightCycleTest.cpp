/*
 * Checks the red and green light cycle of a level: how long a phase lasts, which red lights become
 * all-fail ones, and how failed or escaped contestants hold the light still. A test builds a
 * level, sets the frame time and the manager's fields, calls Begin, then counts frames until the
 * light changes or reads the trace since a mark. Frame times are mostly powers of two, so
 * accumulated time is exact and frame counts can be compared exactly. The random draws are checked
 * by counts over many seeds.
 */
#include <cmath>
#include <map>

#include <gtest/gtest.h>

#include "LevelTestSupport.h"

namespace {

using game::GameState;
using game::LightState;
using level_test::Level;
using level_test::Words;

TEST(LightCycleTest, SetUpWaitsInPauseOnRedWithTouchDisabled) {
    Level level;
    // Several frames pass without a start, to show that the cycle does not run in Pause.
    level.Step(3);
    EXPECT_EQ(level.manager->CurrentState(), GameState::Pause);
    EXPECT_EQ(level.manager->CurrentLight(), LightState::Red);
    EXPECT_EQ(level.manager->CurrentTouchState(), game::TouchState::TouchDisabled);
    EXPECT_EQ(level.manager->EscapedPlayerAllowance(), 3);
    EXPECT_EQ(game::GeneralManager::Instance.Get(), level.manager);
    EXPECT_EQ(level.engine.GetTime().TargetFrameRate(), 60);
}

TEST(LightCycleTest, GameStartPlaysWithTouchAndResetsTheSession) {
    Level level;
    level.engine.Frame(level.dt);
    // Values a previous session might leave, so the reset in GameStart is visible.
    level.engine.GetPrefs().SetInt("session_kill", 9);
    level.engine.GetPrefs().SetInt("session_escape_allowance", 0);
    level.manager->GameStart();
    EXPECT_EQ(level.manager->CurrentState(), GameState::Play);
    EXPECT_EQ(level.manager->CurrentTouchState(), game::TouchState::TouchEnabled);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("session_kill"), 0);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("session_escape_allowance"), 3);
}

// The first frame in Play turns the light green; every later phase ends on
// the first frame at which the frame time accumulated since the change has
// reached 3 seconds, which is one frame after 3/dt frames of accumulation.
TEST(LightCycleTest, PhasesLastThreeSecondsOfAccumulatedFrameTime) {
    struct Case {
        double dt;
        int phaseFrames;
    };
    // phaseFrames is 3 / dt + 1: 12 + 1, 6 + 1, 192 + 1 and 3 + 1. These steps add up without
    // rounding, so the count must match exactly.
    for (const Case c : {Case{0.25, 13}, Case{0.5, 7}, Case{1.0 / 64.0, 193}, Case{1.0, 4}}) {
        SCOPED_TRACE(c.dt);
        Level level;
        level.dt = c.dt;
        level.Begin();
        EXPECT_EQ(level.FramesUntilLightChange(), 1);
        EXPECT_EQ(level.manager->CurrentLight(), LightState::Green);
        for (LightState next : {LightState::Red, LightState::Green, LightState::Red, LightState::Green}) {
            EXPECT_EQ(level.FramesUntilLightChange(), c.phaseFrames);
            EXPECT_EQ(level.manager->CurrentLight(), next);
        }
    }
}

// 1/60 has no exact binary form, so the sum after 180 frames may fall just short of 3 and need one
// more. That gives 181 or 182 frames instead of one fixed number.
TEST(LightCycleTest, AtSixtyFramesASecondAPhaseEndsWithinAFrameOfThreeSeconds) {
    Level level;
    level.dt = 1.0 / 60.0;
    level.Begin();
    // Skips the change to green, which takes one frame and is not a full phase.
    level.FramesUntilLightChange();
    for (int i = 0; i < 4; ++i) {
        const int frames = level.FramesUntilLightChange();
        EXPECT_GE(frames, 181);
        EXPECT_LE(frames, 182);
    }
}

TEST(LightCycleTest, EveryLightChangeIsTracedWithTheLightSoundAndScreens) {
    Level level;
    level.Begin();
    const size_t mark = level.Mark();
    level.FramesUntilLightChange();  // green
    level.FramesUntilLightChange();  // red
    EXPECT_EQ(Words(level.engine, mark, {"light", "ui OpenGreenLight", "ui OpenRedLight"}),
              (std::vector<std::string>{"light Green", "ui OpenGreenLight", "light Red", "ui OpenRedLight"}));
}

// Red light n (counted from 1) -> was it an all-fail red light, over the
// first `reds` red lights of a level.
std::map<int, bool> AllFailReds(Level& level, int reds) {
    // Starts the level itself, so the caller passes one that has not begun, with allFailChance
    // already set. The red light shown before the start is not counted, since the mark comes after
    // Begin.
    std::map<int, bool> allFail;
    // One-second frames keep a phase down to 4 frames.
    level.dt = 1.0;
    level.Begin();
    size_t mark = level.Mark();
    int red = 0;
    while (red < reds) {
        level.engine.Frame(level.dt);
        // Reads just this frame's events, as mark moves up after every pass; otherwise red lights
        // would be counted again.
        for (const auto& word : Words(level.engine, mark, {"light Red", "ui OpenAllFailWarning"})) {
            if (word == "light Red") {
                allFail[++red] = false;
            } else {
                // The warning is traced after the light change it belongs to, so red already holds
                // the number of its red light.
                allFail[red] = true;
            }
        }
        mark = level.Mark();
    }
    return allFail;
}

TEST(LightCycleTest, OnlyRedLightsTwoToSixCanBeAllFail) {
    struct Case {
        float chance;
        bool allFailWhenEligible;
    };
    // Draws run from 0 to 100 and hit when they are not above the chance, so 100 or more is
    // certain and -0.5 is impossible. Cutting -0.5 to a whole number would give 0 and let a draw
    // of 0 hit.
    for (const Case c : {Case{100.0f, true}, Case{1000.0f, true}, Case{-0.5f, false}}) {
        SCOPED_TRACE(c.chance);
        Level level;
        level.manager->allFailChance = c.chance;
        const auto reds = AllFailReds(level, 9);
        for (int red = 1; red <= 9; ++red) {
            EXPECT_EQ(reds.at(red), c.allFailWhenEligible && red >= 2 && red <= 6) << "red light " << red;
        }
        // The counter counts red lights, not all-fail ones: it is 9 even when none was all-fail.
        EXPECT_EQ(level.manager->AllFailCounter(), 9);
    }
}

TEST(LightCycleTest, AllFailRedLightCallsTheWarningAndClosesTheLightPanel) {
    Level level;
    level.manager->allFailChance = 100.0f;
    level.dt = 1.0;
    level.Begin();
    size_t mark = level.Mark();
    // Red light 2 is the first that can be all-fail. The mark is retaken before every frame, so
    // after the loop it stands at the start of the frame that turned the light red for the second
    // time.
    while (level.manager->AllFailCounter() < 2) {
        mark = level.Mark();
        level.engine.Frame(level.dt);
    }
    EXPECT_EQ(Words(level.engine, mark, {"ui OpenRedLight", "ui OpenAllFailWarning", "ui CloseLightUI"}),
              (std::vector<std::string>{"ui OpenRedLight", "ui OpenAllFailWarning", "ui CloseLightUI"}));
}

// Each eligible red light draws an integer from 0 to 100 on its own: with a
// chance of c percent it is an all-fail red light with probability
// (floor(c) + 1) / 101.
TEST(LightCycleTest, EligibleRedLightsAreAllFailIndependentlyWithTheDrawnChance) {
    struct Case {
        float chance;
        double probability;
    };
    // A chance of 0 is hit by the draw 0 alone, 1 of 101 values; 50 is hit by 0 to 50, 51 values.
    for (const Case c : {Case{0.0f, 1.0 / 101.0}, Case{50.0f, 51.0 / 101.0}}) {
        SCOPED_TRACE(c.chance);
        constexpr int kLevels = 600;
        std::map<int, int> hits;
        int bothThirdAndFourth = 0;
        for (int seed = 1; seed <= kLevels; ++seed) {
            Level level(static_cast<std::uint64_t>(seed));
            level.manager->allFailChance = c.chance;
            const auto reds = AllFailReds(level, 7);
            for (const auto& [red, allFail] : reds) {
                hits[red] += allFail ? 1 : 0;
            }
            bothThirdAndFourth += reds.at(3) && reds.at(4) ? 1 : 0;
        }
        EXPECT_EQ(hits[1], 0);
        EXPECT_EQ(hits[7], 0);
        // For a chance of 50 about 303 hits are expected with a sigma of about 12.2, so about 50
        // either way is allowed. For 0 about 6 are expected and at most 16 allowed.
        const double sigma = std::sqrt(kLevels * c.probability * (1.0 - c.probability));
        for (int red = 2; red <= 6; ++red) {
            EXPECT_NEAR(hits[red], kLevels * c.probability, 4.0 * sigma + 1.0) << "red light " << red;
        }
        // Independent draws hit both lights with probability p * p, about 153 of 600 levels at a
        // chance of 50. One draw shared by both would give about 303, far outside the limit.
        const double both = c.probability * c.probability;
        EXPECT_NEAR(bothThirdAndFourth, kLevels * both, 4.0 * std::sqrt(kLevels * both * (1.0 - both)) + 1.0);
    }
}

// While a failed contestant is pending the light and its timer stand still;
// once the last one is gone the phase ends one second later, however much of
// it was left.
TEST(LightCycleTest, PendingFailuresFreezeTheLightAndReleaseItOneSecondLater) {
    struct Case {
        const char* name;
        int framesIntoPhase;  // at 64 frames a second
        bool byEscape;
    };
    // The two moments lie on either side of the one-second release: 6 frames in, about 2.9 s
    // remain and the phase is cut short; 160 frames in, 0.5 s remains and the phase is stretched.
    for (const Case c : {Case{"shot 0.1 s in", 6, false}, Case{"shot 2.5 s in", 160, false},
                         Case{"escaped 2.5 s in", 160, true}}) {
        SCOPED_TRACE(c.name);
        Level level;
        level.dt = 1.0 / 64.0;
        level.Begin();
        // Enough contestants that the removal below cannot empty the race and end the level.
        level.manager->numOfAlive = 10;
        level.FramesUntilLightChange();  // green
        level.Step(c.framesIntoPhase);
        const float counter = level.manager->LightCounter();
        level.manager->IncrementNumberOfFailed();
        // Ten seconds, more than three normal phases, so a timer that still ran would change the
        // light.
        level.Step(64 * 10);
        EXPECT_EQ(level.manager->CurrentLight(), LightState::Green);
        // Compared exactly on purpose: the timer must not move at all while a failure is pending.
        EXPECT_EQ(level.manager->LightCounter(), counter);
        if (c.byEscape) {
            level.manager->PlayerEscaped();
            level.manager->PlayerLeftDecrement();
        } else {
            level.manager->KillFailedPlayer();
        }
        // One second is 64 frames of accumulation; the change comes on the next.
        EXPECT_EQ(level.FramesUntilLightChange(), 65);
        EXPECT_EQ(level.manager->CurrentLight(), LightState::Red);
    }
}

TEST(LightCycleTest, TheLightWaitsForTheLastOfSeveralFailures) {
    Level level;
    level.Begin();
    level.manager->numOfAlive = 10;
    level.FramesUntilLightChange();
    level.Step(2);
    level.manager->IncrementNumberOfFailed();
    level.manager->IncrementNumberOfFailed();
    level.Step(20);
    level.manager->KillFailedPlayer();
    // Forty frames are 10 s. One failure is still pending, so the light must not change.
    EXPECT_EQ(level.FramesUntilLightChange(40), -1);
    EXPECT_EQ(level.manager->NumOfFailed(), 1);
    level.manager->KillFailedPlayer();
    // One second is 4 frames at 0.25 s, and the change comes on the next.
    EXPECT_EQ(level.FramesUntilLightChange(), 5);
}

TEST(LightCycleTest, FailuresOpenTheKillIndicatorAndTheLastKillClosesIt) {
    Level level;
    level.Begin();
    level.manager->numOfAlive = 10;
    const size_t mark = level.Mark();
    level.manager->IncrementNumberOfFailed();
    level.manager->IncrementNumberOfFailed();
    // This kill leaves one failure pending, so the indicator stays open; the second kill brings
    // the single close event.
    level.manager->KillFailedPlayer();
    level.manager->KillFailedPlayer();
    EXPECT_EQ(
        Words(level.engine, mark, {"ui OpenKillIndicator", "ui CloseKillIndicator"}),
        (std::vector<std::string>{"ui OpenKillIndicator", "ui OpenKillIndicator", "ui CloseKillIndicator"}));
    EXPECT_EQ(level.manager->numOfAlive, 8);
}

TEST(LightCycleTest, EscapesLowerTheLivingTwiceAndTheThirdEndsTheLevel) {
    Level level;
    level.Begin();
    // Three escapes take 6 off, so 14 remain and the level can end only through the allowance, not
    // through an empty race.
    level.manager->numOfAlive = 20;
    auto escape = [&] {
        level.manager->IncrementNumberOfFailed();
        level.manager->PlayerEscaped();
        level.manager->PlayerLeftDecrement();
    };
    const size_t mark = level.Mark();
    escape();
    EXPECT_EQ(level.manager->numOfAlive, 18);
    EXPECT_EQ(level.manager->NumOfFailed(), 0);
    EXPECT_EQ(level.manager->EscapedPlayerAllowance(), 2);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("session_escape_allowance"), 2);
    EXPECT_EQ(level.manager->CurrentState(), GameState::Play);
    escape();
    escape();
    EXPECT_EQ(level.manager->CurrentState(), GameState::GameEnd);
    EXPECT_TRUE(level.manager->PlayerEscapedLatched());
    escape();  // the fourth is ignored; only its own fail report counts
    EXPECT_EQ(level.manager->EscapedPlayerAllowance(), 0);
    EXPECT_EQ(level.manager->NumOfFailed(), 1);
    EXPECT_EQ(level.engine.GetPrefs().GetInt("session_escape_allowance"), 0);
    // The log gives the allowance left, while the screen call counts escapes from 0: with 2 left
    // it gets 0, with 0 left it gets 2.
    EXPECT_EQ(Words(level.engine, mark, {"ui UpdatePlayerEscapeUI", "log Escaped"}),
              (std::vector<std::string>{"log Escaped player left : 2", "ui UpdatePlayerEscapeUI [0]",
                                        "log Escaped player left : 1", "ui UpdatePlayerEscapeUI [1]",
                                        "log Escaped player left : 0", "ui UpdatePlayerEscapeUI [2]"}));
}

TEST(LightCycleTest, ASecondManagerRemovesItselfAndLeavesTheInstance) {
    Level level;
    platform::GameObject* second = level.scene.CreateObject("SecondManager");
    second->AddComponent<game::GeneralManager>();
    // A Ref turns empty when its object is destroyed, unlike the raw pointer, which must not be
    // used after the frame below. The whole object goes, not just the second manager component.
    platform::Ref<platform::GameObject> secondRef = second;
    level.Step(1);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(game::GeneralManager::Instance.Get(), level.manager);
}

}  // namespace
