// The tutorial level through the real program: how it is reached from the
// start screen, its teaching panel, and its endings with the end panel's ways on.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

using nlohmann::json;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

class TutorialTest : public ::testing::Test {
protected:
    // Runs sim with the trace on standard output and returns its events.
    std::vector<json> Sim(std::vector<std::string> args, const std::string& script = {}) {
        args.insert(args.begin(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS, "--trace", "-"});
        if (!script.empty()) {
            args.push_back("--script");
            args.push_back(dir.Write("script.jsonl", script).string());
        }
        result = RunProgram(FREEZESHOT_EXE, args);
        std::vector<json> events;
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            events.push_back(json::parse(line));
        }
        return events;
    }
    static std::vector<int> ScenesLoaded(const std::vector<json>& events) {
        std::vector<int> scenes;
        for (const json& e : events) {
            if (e["k"] == "scene") {
                scenes.push_back(e["load"].get<int>());
            }
        }
        return scenes;
    }
    // "light Green", "ui OpenMainTutorialUI", "npc escaped", "state GameEnd", ...
    static std::vector<std::string> Words(const std::vector<json>& events) {
        std::vector<std::string> words;
        for (const json& e : events) {
            const std::string k = e["k"];
            if (k == "light") {
                words.push_back("light " + e["light"].get<std::string>());
            } else if (k == "state") {
                words.push_back("state " + e["state"].get<std::string>());
            } else if (k == "npc") {
                words.push_back("npc " + e["event"].get<std::string>());
            } else if (k == "ui") {
                words.push_back("ui " + e["op"].get<std::string>());
            } else if (k == "pause") {
                words.push_back(std::string("pause ") + (e["paused"].get<bool>() ? "true" : "false"));
            }
        }
        return words;
    }
    // The level ends on the event at `at`, before any other runner's event.
    static bool EndsAt(std::vector<std::string>::const_iterator at,
                       std::vector<std::string>::const_iterator end) {
        const auto over = std::find(at, end, "state GameEnd");
        return over != end &&
               std::none_of(at + 1, over, [](const std::string& w) { return w.rfind("npc", 0) == 0; });
    }
    // The events up to the next scene's load: the tutorial's own.
    static std::vector<json> FirstScene(const std::vector<json>& events) {
        const auto isScene = [](const json& e) { return e["k"] == "scene"; };
        const auto first = std::find_if(events.begin(), events.end(), isScene);
        const auto next = first == events.end() ? first : std::find_if(first + 1, events.end(), isScene);
        return std::vector<json>(events.begin(), next);
    }
    static double TimeOfLast(const std::vector<json>& events, const std::string& kind, const std::string& key,
                             const std::string& value) {
        double t = -1.0;
        for (const json& e : events) {
            if (e["k"] == kind && e.value(key, std::string()) == value) {
                t = e["t"].get<double>();
            }
        }
        return t;
    }

    TempDir dir;
    testing_support::ProgramResult result;
};

TEST_F(TutorialTest, TheStartScreenOpensItAndAFirstLaunchOffersIt) {
    // A store with no save: the offer is up beside the start control.
    for (const char* widget : {"HowToPlayBtn", "OfferPlayBtn"}) {
        SCOPED_TRACE(widget);
        // The loading scene hands over to the game after 3.5 s.
        const auto events = Sim({"--seconds", "6"},
                                "{\"t\":5.0,\"op\":\"tap\",\"widget\":\"" + std::string(widget) + "\"}\n");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{0, 1, 2}));
    }
    // Once a save exists the offer stays hidden, and the start screen's
    // control still leads to the tutorial.
    const std::string prefs = (dir.Path() / "prefs.sqlite").string();
    Sim({"--seconds", "4", "--prefs", prefs});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    Sim({"--seconds", "6", "--prefs", prefs}, "{\"t\":5.0,\"op\":\"tap\",\"widget\":\"OfferPlayBtn\"}\n");
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("OfferPlayBtn"), std::string::npos) << result.err;
    const auto events =
        Sim({"--seconds", "6", "--prefs", prefs}, "{\"t\":5.0,\"op\":\"tap\",\"widget\":\"HowToPlayBtn\"}\n");
    EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{0, 1, 2}));
}

TEST_F(TutorialTest, ThePanelOpensOnTheFirstRedAfterAGreenAndHoldsTheGameUntilItsControl) {
    const auto events = Sim({"--start-scene", "2", "--seconds", "20"},
                            "{\"f\":400,\"op\":\"tap\",\"widget\":\"ContinueBtn\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto words = Words(events);
    const auto open = std::find(words.begin(), words.end(), "ui OpenMainTutorialUI");
    ASSERT_NE(open, words.end());
    // The light has gone Red (start), Green, Red: the second change.
    std::vector<std::string> lights;
    std::copy_if(words.begin(), open, std::back_inserter(lights),
                 [](const std::string& word) { return word.rfind("light", 0) == 0; });
    EXPECT_EQ(lights, (std::vector<std::string>{"light Red", "light Green", "light Red"}));
    // The game pauses at once, and nothing happens until the control is tapped.
    const auto paused = std::find(open, words.end(), "pause true");
    const auto resumed = std::find(open, words.end(), "pause false");
    ASSERT_NE(resumed, words.end());
    EXPECT_EQ(std::vector<std::string>(open + 1, resumed + 1),
              (std::vector<std::string>{"pause true", "ui CloseMainTutorialUI", "pause false"}));
    EXPECT_LT(paused, resumed);
    for (const json& e : events) {
        if (e["k"] == "pause" && e["paused"] == false) {
            EXPECT_GE(e["f"].get<int>(), 400);
        }
    }
    // Then the race runs on: the runner who moved is marked once its delay
    // has run, and the panel never comes back.
    EXPECT_NE(std::find(resumed, words.end(), "npc marked"), words.end());
    EXPECT_EQ(std::count(words.begin(), words.end(), "ui OpenMainTutorialUI"), 1);
    EXPECT_EQ(std::count(words.begin(), words.end(), "pause true"), 1);
}

// Seed 1: Runner 3 is the one who moves on the first red after the panel's.
const std::string kPastThePanel = "{\"f\":200,\"op\":\"tap\",\"widget\":\"ContinueBtn\"}\n";

TEST_F(TutorialTest, ShootingTheMarkedRunnerPassesItAndPlayLeadsStraightIntoTheLevel) {
    const std::string shot = kPastThePanel +
                             "{\"f\":240,\"op\":\"aim\",\"target\":\"Runner 3\"}\n"
                             "{\"f\":241,\"op\":\"release\"}\n";
    // Only PLAY is offered.
    for (const char* other : {"TryAgainBtn", "SkipBtn"}) {
        Sim({"--start-scene", "2", "--seconds", "8"},
            shot + "{\"t\":7.0,\"op\":\"tap\",\"widget\":\"" + other + "\"}\n");
        EXPECT_EQ(result.exitCode, 2) << other;
    }
    const auto events = Sim({"--start-scene", "2", "--seconds", "16"},
                            shot + "{\"t\":7.0,\"op\":\"tap\",\"widget\":\"PlayBtn\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto words = Words(FirstScene(events));
    const auto dead = std::find(words.begin(), words.end(), "npc dead");
    ASSERT_NE(dead, words.end());
    EXPECT_TRUE(EndsAt(dead, words.end()));
    // Nobody is marked behind the end panel.
    EXPECT_EQ(std::count(dead, words.end(), "npc failed"), 0);
    EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{2, 1}));
    // The game scene begins its level on its own: the countdown, then play,
    // with no tap on the start screen.
    const auto game = std::find_if(events.begin(), events.end(),
                                   [](const json& e) { return e["k"] == "scene" && e["load"] == 1; });
    const auto gameWords = Words(std::vector<json>(game, events.end()));
    EXPECT_NE(std::find(gameWords.begin(), gameWords.end(), "ui CloseStartUI"), gameWords.end());
    EXPECT_NE(std::find(gameWords.begin(), gameWords.end(), "state Play"), gameWords.end());
}

TEST_F(TutorialTest, ItMarksTheRunnerWhoMovedShowsTheHitAndSoundsTheLightsAndTheFoulAsTheGameDoes) {
    const auto events = Sim({"--start-scene", "2", "--seconds", "6"},
                            kPastThePanel +
                                "{\"f\":240,\"op\":\"aim\",\"target\":\"Runner 3\"}\n"
                                "{\"f\":241,\"op\":\"release\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto frameOf = [&](const json& match) {
        for (const json& e : events) {
            bool all = true;
            for (const auto& [key, value] : match.items()) {
                all = all && e.contains(key) && e[key] == value;
            }
            if (all) {
                return e["f"].get<int>();
            }
        }
        return -1;
    };
    const int marked = frameOf({{"k", "npc"}, {"name", "Runner 3"}, {"event", "marked"}});
    const int dead = frameOf({{"k", "npc"}, {"name", "Runner 3"}, {"event", "dead"}});
    ASSERT_GE(marked, 0);
    ASSERT_GE(dead, 0);
    EXPECT_EQ(frameOf({{"k", "ui"}, {"op", "ShowTargetMarker"}, {"args", {"Runner 3"}}}), marked);
    EXPECT_EQ(frameOf({{"k", "ui"}, {"op", "HitMarker"}}), dead);
    // Its mark goes with it.
    const int hidden = frameOf({{"k", "ui"}, {"op", "HideTargetMarker"}, {"args", {"Runner 3"}}});
    EXPECT_GE(hidden, dead);
    EXPECT_LE(hidden, dead + 1);
    // Nobody else was marked on screen.
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const json& e) { return e["k"] == "ui" && e["op"] == "ShowTargetMarker"; }),
              1);
    const int failed = frameOf({{"k", "npc"}, {"name", "Runner 3"}, {"event", "failed"}});
    EXPECT_EQ(frameOf({{"k", "sound"}, {"op", "play"}, {"name", "Foul"}}), failed);
    EXPECT_GE(frameOf({{"k", "sound"}, {"op", "play"}, {"name", "LightGreen"}}), 0);
    EXPECT_GE(frameOf({{"k", "sound"}, {"op", "play"}, {"name", "LightRed"}}), 0);
}

TEST_F(TutorialTest, AMarkedRunnerWhoEscapesFailsItAndTryAgainStartsItAfresh) {
    // Nobody shoots: Runner 3 gets away at 17.6 s, some 14 s after it turned back.
    Sim({"--start-scene", "2", "--seconds", "21"},
        kPastThePanel + "{\"t\":20.0,\"op\":\"tap\",\"widget\":\"PlayBtn\"}\n");
    EXPECT_EQ(result.exitCode, 2) << "PLAY is for a pass only";
    for (const auto& [control, scenes] :
         {std::pair{"TryAgainBtn", std::vector<int>{2, 2}}, std::pair{"SkipBtn", std::vector<int>{2, 1}}}) {
        SCOPED_TRACE(control);
        const auto events =
            Sim({"--start-scene", "2", "--seconds", "21"},
                kPastThePanel + "{\"t\":20.0,\"op\":\"tap\",\"widget\":\"" + control + "\"}\n");
        ASSERT_EQ(result.exitCode, 0) << result.err;
        const auto words = Words(FirstScene(events));
        const auto escaped = std::find(words.begin(), words.end(), "npc escaped");
        ASSERT_NE(escaped, words.end());
        EXPECT_TRUE(EndsAt(escaped, words.end()));
        EXPECT_EQ(std::count(words.begin(), words.end(), "npc escaped"), 1);
        EXPECT_EQ(std::count(escaped, words.end(), "light Green"), 0);
        EXPECT_EQ(ScenesLoaded(events), scenes);
    }
}

TEST_F(TutorialTest, WithEveryoneAcrossTheLineAndNobodyShotItEndsAndOffersTryAgain) {
    const auto events = Sim({"--start-scene", "2", "--seconds", "61", "--set", "NpcTutorial.stopFailChance=0",
                             "--set", "NpcTutorial.lateStopFailChance=0"},
                            kPastThePanel + "{\"t\":60.0,\"op\":\"tap\",\"widget\":\"TryAgainBtn\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto words = Words(FirstScene(events));
    EXPECT_EQ(std::count(words.begin(), words.end(), "npc finished"), 5);
    const auto end = std::find(words.begin(), words.end(), "state GameEnd");
    ASSERT_NE(end, words.end());
    EXPECT_EQ(std::count(end, words.end(), "light Green") + std::count(end, words.end(), "light Red"), 0);
    EXPECT_LT(TimeOfLast(events, "npc", "event", "finished"), 60.0);
    EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{2, 2}));
}

TEST_F(TutorialTest, AShotRunnerThatStoodStillFailsItAndCountsNoStatistic) {
    // At 2 s the light is green and nobody is marked: any hit is a wrong
    // shot (this one is a head shot, which counts no head shot either).
    const auto events = Sim({"--start-scene", "2", "--seconds", "12"},
                            "{\"t\":0.5,\"op\":\"aim\",\"target\":\"Runner 2\"}\n"
                            "{\"t\":2.0,\"op\":\"release\"}\n"
                            "{\"t\":11.0,\"op\":\"tap\",\"widget\":\"TryAgainBtn\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto words = Words(FirstScene(events));
    const auto dead = std::find(words.begin(), words.end(), "npc dead");
    ASSERT_NE(dead, words.end());
    EXPECT_NE(std::find(dead, words.end(), "state GameEnd"), words.end());
    EXPECT_NE(std::find(dead, words.end(), "npc headshot"), words.end());
    // The race was over before the first red: the teaching panel never came.
    EXPECT_EQ(std::count(words.begin(), words.end(), "ui OpenMainTutorialUI"), 0);
    // (Frame 0 writes the first-run values of a fresh store.)
    for (const json& e : events) {
        const bool statistic = e["k"] == "prefs" && (e["key"] == "totalKill" || e["key"] == "headshot" ||
                                                     e["key"] == "shotsFired" || e["key"] == "shotsMiss");
        EXPECT_FALSE(statistic && e["f"] != 0) << e.dump();
    }
    EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{2, 2}));
}

}  // namespace
