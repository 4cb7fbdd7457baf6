#include <gtest/gtest.h>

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
