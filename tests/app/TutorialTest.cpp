// The tutorial level through the real program: how it is reached from the
// start screen, its teaching panel, and its three endings with the end panel.

#include <gtest/gtest.h>

#include <algorithm>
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
            }
        }
        return words;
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

TEST_F(TutorialTest, ThePanelOpensOnTheFirstRedAfterAGreenAndClosesAtTheNextGreenOnly) {
    const auto events = Sim({"--start-scene", "2", "--seconds", "40"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::vector<std::string> lights;
    int opened = 0;
    int closedBeforeSecondGreen = 0;
    int greens = 0;
    for (const std::string& word : Words(events)) {
        if (word == "light Green") {
            ++greens;
        }
        if (word.rfind("light", 0) == 0) {
            lights.push_back(word);
        }
        if (word == "ui OpenMainTutorialUI") {
            ++opened;
            // The light has gone Red (start), Green, Red: the second change.
            EXPECT_EQ(lights, (std::vector<std::string>{"light Red", "light Green", "light Red"}));
        }
        if (word == "ui CloseMainTutorialUI" && greens < 2) {
            ++closedBeforeSecondGreen;
        }
    }
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(closedBeforeSecondGreen, 0);
    EXPECT_GE(greens, 5);
}

TEST_F(TutorialTest, TheThirdEscapeEndsItAndStopsEveryRunner) {
    // Before the end the panel's control is not there to tap.
    Sim({"--start-scene", "2", "--seconds", "6", "--set", "NpcTutorial.stopFailChance=100"},
        "{\"t\":5.0,\"op\":\"tap\",\"widget\":\"PlayBtn\"}\n");
    EXPECT_EQ(result.exitCode, 2);

    const auto events =
        Sim({"--start-scene", "2", "--seconds", "30", "--set", "NpcTutorial.stopFailChance=100"},
            "{\"t\":29.0,\"op\":\"tap\",\"widget\":\"PlayBtn\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto words = Words(events);
    const auto end = std::find(words.begin(), words.end(), "state GameEnd");
    ASSERT_NE(end, words.end());
    EXPECT_EQ(std::count(words.begin(), end, "npc escaped"), 3);
    // Nobody escapes or runs on after the end; the light stands.
    EXPECT_EQ(std::count(end, words.end(), "npc escaped"), 0);
    EXPECT_EQ(std::count(end, words.end(), "light Green"), 0);
    // The end panel's control leads to the loading scene (which goes on to
    // the game).
    EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{2, 0}));
}

TEST_F(TutorialTest, WithEveryoneAcrossTheLightRunsOnAndThePanelLetsThePlayerLeave) {
    const auto events = Sim({"--start-scene", "2", "--seconds", "61", "--set", "NpcTutorial.stopFailChance=0",
                             "--set", "NpcTutorial.lateStopFailChance=0"},
                            "{\"t\":60.0,\"op\":\"tap\",\"widget\":\"PlayBtn\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto words = Words(events);
    EXPECT_EQ(std::count(words.begin(), words.end(), "npc finished"), 5);
    EXPECT_EQ(std::count(words.begin(), words.end(), "state GameEnd"), 0);
    const double lastFinish = TimeOfLast(events, "npc", "event", "finished");
    const double lastLight = TimeOfLast(events, "light", "light", "Green");
    EXPECT_GT(lastFinish, 0.0);
    EXPECT_GT(lastLight, lastFinish + 20.0);
    EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{2, 0}));
}

TEST_F(TutorialTest, AShotRunnerThatStoodStillEndsItAndCountsNoStatistic) {
    // At 2 s the light is green and nobody is marked: any hit is a wrong
    // shot (this one is a head shot, which counts no head shot either).
    const auto events = Sim({"--start-scene", "2", "--seconds", "12"},
                            "{\"t\":0.5,\"op\":\"aim\",\"target\":\"Runner 2\"}\n"
                            "{\"t\":2.0,\"op\":\"release\"}\n"
                            "{\"t\":11.0,\"op\":\"tap\",\"widget\":\"PlayBtn\"}\n");
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto words = Words(events);
    const auto dead = std::find(words.begin(), words.end(), "npc dead");
    ASSERT_NE(dead, words.end());
    EXPECT_NE(std::find(dead, words.end(), "state GameEnd"), words.end());
    EXPECT_NE(std::find(dead, words.end(), "npc headshot"), words.end());
    // (Frame 0 writes the first-run values of a fresh store.)
    for (const json& e : events) {
        const bool statistic = e["k"] == "prefs" && (e["key"] == "totalKill" || e["key"] == "headshot" ||
                                                     e["key"] == "shotsFired" || e["key"] == "shotsMiss");
        EXPECT_FALSE(statistic && e["f"] != 0) << e.dump();
    }
    EXPECT_EQ(ScenesLoaded(events), (std::vector<int>{2, 0}));
}

}  // namespace
