#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "support/CalmCrowd.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// Whole levels played by the program itself, headless, from a script, and
// judged by the trace they leave: what a player would have seen happen.
class LevelRunTest : public ::testing::Test {
protected:
    struct Run {
        int exitCode;
        std::vector<json> events;
        std::string trace;
        json summary;
    };

    Run Play(const std::string& script, double seconds, std::vector<std::string> extra = {}) {
        const auto scriptFile = dir.Write("script.jsonl", script);
        const auto summaryFile = dir.Path() / "summary.json";
        std::vector<std::string> args = {"sim",
                                         "--start-scene",
                                         "1",
                                         "--seconds",
                                         std::to_string(seconds),
                                         "--prefs",
                                         ":memory:",
                                         "--assets",
                                         scene_test::AssetsDir().string(),
                                         "--script",
                                         scriptFile.string(),
                                         "--trace",
                                         "-",
                                         "--summary",
                                         summaryFile.string(),
                                         "--log-level",
                                         "off"};
        args.insert(args.end(), extra.begin(), extra.end());
        // A save of the test's own replaces the in-memory one.
        if (std::count(extra.begin(), extra.end(), "--prefs") > 0) {
            args.erase(args.begin() + 5, args.begin() + 7);
        }
        const auto result = testing_support::RunProgram(FREEZESHOT_EXE, args);
        Run run{result.exitCode, {}, result.out, {}};
        std::istringstream lines(result.out);
        for (std::string line; std::getline(lines, line);) {
            run.events.push_back(json::parse(line));
        }
        std::ifstream summary(summaryFile);
        if (summary) {
            summary >> run.summary;
        }
        return run;
    }

    // Index of the first event of that kind whose fields all match, or -1.
    static int Find(const Run& run, const json& match, int from = 0) {
        for (int i = from; i < static_cast<int>(run.events.size()); ++i) {
            bool all = true;
            for (const auto& [key, value] : match.items()) {
                all = all && run.events[static_cast<size_t>(i)].contains(key) &&
                      run.events[static_cast<size_t>(i)][key] == value;
            }
            if (all) {
                return i;
            }
        }
        return -1;
    }

    testing_support::TempDir dir;
    const std::vector<std::string>& calmCrowd = testing_support::kCalmCrowd;
};

TEST_F(LevelRunTest, ShootingAContestantThatDidNotFailLosesTheLevel) {
    const Run run = Play(R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":7,"op":"aim","target":"Runner 3"}
{"t":7,"op":"release"})",
                         10);
    ASSERT_EQ(run.exitCode, 0);
    const int shot = Find(run, {{"k", "npc"}, {"name", "Runner 3"}, {"event", "dead"}});
    ASSERT_GE(shot, 0);
    EXPECT_EQ(Find(run, {{"k", "npc"}, {"name", "Runner 3"}, {"event", "marked"}}), -1);
    const int end = Find(run, {{"k", "state"}, {"state", "GameEnd"}}, shot);
    ASSERT_GE(end, 0);
    EXPECT_GT(Find(run, {{"k", "ui"}, {"op", "OpenFailUI"}}, end), end);
    EXPECT_EQ(run.summary["state"], "GameEnd");
    EXPECT_EQ(run.summary["prefs"]["mistakesMade"], 1);
    EXPECT_EQ(run.summary["prefs"]["shotsFired"], 1);
    // Starting in the game scene skips the loading scene, yet the level's
    // analytics still go out.
    EXPECT_GT(Find(run, {{"k", "progression"}, {"name", "1"}}, end), end);
}

TEST_F(LevelRunTest, ThreeEscapesLoseTheLevel) {
    // Nobody shoots; an all-fail red light sends the whole crowd running.
    const Run run =
        Play(R"({"t":1,"op":"tap","widget":"StartBtn"})", 60, {"--set", "GeneralManager.allFailChance=100"});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_GE(Find(run, {{"k", "ui"}, {"op", "OpenAllFailWarning"}}), 0);
    const int last = Find(run, {{"k", "log"}, {"text", "Escaped player left : 0"}});
    ASSERT_GE(last, 0);
    const int end = Find(run, {{"k", "state"}, {"state", "GameEnd"}});
    EXPECT_GE(end, last);
    // The third escape ends it; later runners still get away, but count for nothing.
    int before = 0;
    for (int i = Find(run, {{"k", "npc"}, {"event", "escaped"}}); i >= 0 && i < end;
         i = Find(run, {{"k", "npc"}, {"event", "escaped"}}, i + 1)) {
        ++before;
    }
    EXPECT_EQ(before, 3);
    EXPECT_EQ(Find(run, {{"k", "log"}, {"text", "Escaped player left : -1"}}), -1);
    EXPECT_EQ(run.summary["_escapedPlayerAllowance"], 0);
    EXPECT_EQ(run.summary["prefs"]["session_escape_allowance"], 0);
    EXPECT_EQ(run.summary["prefs"]["currentMap"], 0);  // a loss keeps the map
}

TEST_F(LevelRunTest, BringingDownTheBossPassesTheLevelAndMovesTheMapOn) {
    // The first-run secondary gun fires while held: one press, the view kept
    // on the boss as it runs, then the release.
    std::string script = "{\"t\":1,\"op\":\"tap\",\"widget\":\"StartBtn\"}\n";
    for (double t = 47.0; t < 54.2; t += 0.5) {
        script += "{\"t\":" + std::to_string(t) + ",\"op\":\"aim\",\"target\":\"OldMan 1\"}\n";
    }
    script += "{\"t\":54.5,\"op\":\"release\"}\n";
    const Run run = Play(script, 61, calmCrowd);
    ASSERT_EQ(run.exitCode, 0);
    const int boss = Find(run, {{"k", "ui"}, {"op", "ClosePlayerCountText"}});
    ASSERT_GE(boss, 0) << "the boss phase never began";
    const int end = Find(run, {{"k", "state"}, {"state", "GameEnd"}}, boss);
    ASSERT_GE(end, 0);
    EXPECT_GT(Find(run, {{"k", "ui"}, {"op", "OpenWinUI"}}, end), end);
    EXPECT_GE(Find(run, {{"k", "attribution"}, {"name", "af_level"}}, end), end);
    EXPECT_EQ(run.summary["prefs"]["currentMap"], 1);
    EXPECT_EQ(run.summary["prefs"]["Boomstick_progress"], 25.0);
}

}  // namespace

namespace {

// The fields of every event of that kind whose fields all match.
std::vector<json> All(const std::vector<json>& events, const json& match) {
    std::vector<json> found;
    for (const json& event : events) {
        bool all = true;
        for (const auto& [key, value] : match.items()) {
            all = all && event.contains(key) && event[key] == value;
        }
        if (all) {
            found.push_back(event);
        }
    }
    return found;
}

}  // namespace

TEST_F(LevelRunTest, EveryShotShowsItsMarkAtTheCrosshair) {
    // A shot at the ground, then one into a runner's body.
    const Run run = Play(R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":7,"op":"press","x":0.5,"y":0.5}
{"t":7.3,"op":"release"}
{"t":9.5,"op":"aim","target":"Runner 3"}
{"t":9.5,"op":"release"})",
                         12);
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<json> marks = All(run.events, {{"k", "ui"}, {"op", "HitMarker"}});
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0]["args"][0], "miss");
    EXPECT_EQ(marks[1]["args"][0], "body");
    EXPECT_EQ(marks[1]["f"],
              All(run.events, {{"k", "npc"}, {"name", "Runner 3"}, {"event", "dead"}}).at(0)["f"]);
}

TEST_F(LevelRunTest, AMarkFollowsEveryRunnerFromItsFailureUntilItIsGone) {
    const Run run =
        Play(R"({"t":1,"op":"tap","widget":"StartBtn"})", 60, {"--set", "GeneralManager.allFailChance=100"});
    ASSERT_EQ(run.exitCode, 0);
    const std::vector<json> marked = All(run.events, {{"k", "npc"}, {"event", "marked"}});
    const std::vector<json> escaped = All(run.events, {{"k", "npc"}, {"event", "escaped"}});
    ASSERT_GE(marked.size(), 3u);
    ASSERT_GE(escaped.size(), 3u);
    for (const json& event : marked) {
        const std::string name = event["name"];
        const int at = Find(run, {{"k", "ui"}, {"op", "ShowTargetMarker"}, {"args", {name}}});
        ASSERT_GE(at, 0) << name << " was never marked on screen";
        EXPECT_EQ(run.events[size_t(at)]["f"], event["f"]) << name;
    }
    for (const json& event : escaped) {
        const std::string name = event["name"];
        const int at = Find(run, {{"k", "ui"}, {"op", "HideTargetMarker"}, {"args", {name}}});
        ASSERT_GE(at, 0) << name << " kept its mark after escaping";
        // Seen at the end of the frame the escape was counted in, or the next.
        EXPECT_LE(run.events[size_t(at)]["f"].get<int>() - event["f"].get<int>(), 1) << name;
    }
    // Nobody else carries a mark.
    EXPECT_EQ(All(run.events, {{"k", "ui"}, {"op", "ShowTargetMarker"}}).size(), marked.size());
}

TEST_F(LevelRunTest, WithMarkTargetsSwitchedOffNoRunnerIsMarkedOnScreen) {
    const auto prefs = (dir.Path() / "save.db").string();
    testing_support::RunProgram(FREEZESHOT_EXE,
                                {"prefs", "--prefs", prefs, "set", "settings.markTargets", "int", "0"});
    const Run run = Play(R"({"t":1,"op":"tap","widget":"StartBtn"})", 30,
                         {"--set", "GeneralManager.allFailChance=100", "--prefs", prefs});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_GE(Find(run, {{"k", "npc"}, {"event", "marked"}}), 0);
    EXPECT_EQ(Find(run, {{"k", "ui"}, {"op", "ShowTargetMarker"}}), -1);
}

TEST_F(LevelRunTest, TheGunButtonNamesTheGunInHandAfterTheBossPhaseSwitchedIt) {
    const Run run = Play(R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":8,"op":"key","key":"B"})",
                         10, {"--dev"});
    ASSERT_EQ(run.exitCode, 0);
    const int start = Find(run, {{"k", "ui"}, {"op", "ShowGunInHand"}, {"args", {"Classic", false}}});
    ASSERT_GE(start, 0);
    EXPECT_GE(Find(run, {{"k", "text"}, {"widget", "secondaryGunLabel"}, {"text", "CLASSIC"}}), 0);
    const int boss = Find(run, {{"k", "ui"}, {"op", "ShowGunInHand"}, {"args", {"Little Guy", true}}}, start);
    ASSERT_GT(boss, start) << "the boss phase put the secondary gun in hand unseen";
    EXPECT_GT(Find(run, {{"k", "text"}, {"widget", "primaryGunLabel"}, {"text", "LITTLE GUY"}}, start),
              start);
    EXPECT_GT(Find(run, {{"k", "ui"}, {"op", "OpenPrimaryGunSwitchButton"}}, boss), boss);
}

TEST_F(LevelRunTest, TheRocketCountGoesDownWithEachRocketAndIsFullAgainNextLevel) {
    const auto prefs = (dir.Path() / "save.db").string();
    testing_support::RunProgram(
        FREEZESHOT_EXE, {"prefs", "--prefs", prefs, "set", "currentSecondaryGun", "string", "Boomstick"});
    const Run run = Play(R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":1.5,"op":"tap","widget":"SecondaryGunSwitchBtn"}
{"t":7,"op":"press","x":0.5,"y":0.5}
{"t":7.5,"op":"release"}
{"t":10,"op":"press","x":0.5,"y":0.5}
{"t":10.5,"op":"release"}
{"t":13,"op":"key","key":"L"}
{"t":13.02,"op":"key","key":"L","down":false}
{"t":14,"op":"tap","widget":"StartBtn"}
{"t":14.5,"op":"tap","widget":"SecondaryGunSwitchBtn"})",
                         15.5, {"--prefs", prefs, "--dev"});
    ASSERT_EQ(run.exitCode, 0);
    std::vector<json> counts;
    for (const json& event : All(run.events, {{"k", "ui"}, {"op", "ShowRocketCount"}})) {
        counts.push_back(event["args"]);
    }
    const std::vector<json> expected = {{4, 4}, {3, 4}, {2, 4}, {4, 4}};
    ASSERT_GE(counts.size(), expected.size());
    EXPECT_EQ(std::vector<json>(counts.begin(), counts.begin() + 3),
              std::vector<json>(expected.begin(), expected.begin() + 3));
    // The level loaded again (the developer's L) carries its rockets afresh.
    EXPECT_EQ(counts.back(), json({4, 4}));
    // Both rockets flew past their aim point into the ground: each told a miss.
    EXPECT_EQ(All(run.events, {{"k", "ui"}, {"op", "HitMarker"}, {"args", {"miss"}}}).size(), 2u);
    EXPECT_GE(Find(run, {{"k", "text"}, {"widget", "rocketCountText"}, {"text", "ROCKETS 2 / 4"}}), 0);
}
