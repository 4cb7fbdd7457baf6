// The developer's key commands through the real program: present only with
// --dev, driven by the script's key op as a keyboard would.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/RunProgram.h"
#include "support/TempDir.h"

using nlohmann::json;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// Holds `key` from time t for `frames` frames of 1/60 s (released after).
std::string Hold(const std::string& key, double t, int frames = 1) {
    const std::string head = "{\"t\":" + std::to_string(t) + ",\"op\":\"key\",\"key\":\"" + key + "\",";
    return head + "\"down\":true}\n" + "{\"t\":" + std::to_string(t + (frames - 0.5) / 60.0) +
           ",\"op\":\"key\",\"key\":\"" + key + "\",\"down\":false}\n";
}

class DevToolTest : public ::testing::Test {
protected:
    // The summary of a sim run from the game scene with `script` (its trace
    // is left in `trace`).
    json Run(const std::string& script, bool dev, std::vector<std::string> args = {"--seconds", "6"}) {
        args.insert(args.begin(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS, "--start-scene", "1",
                                   "--summary", "-", "--script", dir.Write("keys.jsonl", script).string(),
                                   "--trace", (dir.Path() / "trace.jsonl").string()});
        if (dev) {
            args.push_back("--dev");
        }
        const auto result = RunProgram(FREEZESHOT_EXE, args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        std::ifstream in(dir.Path() / "trace.jsonl");
        trace.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return result.exitCode == 0 ? json::parse(result.out) : json::object();
    }
    bool Traced(const std::string& piece) const { return trace.find(piece) != std::string::npos; }

    std::string trace;
    TempDir dir;
};

TEST_F(DevToolTest, TheKeysDriveTheLevelOnlyWithDev) {
    struct Case {
        const char* what;
        std::string script;
        const char* state;        // the level's state at the end, with --dev
        int level;                // the saved level, with --dev
        const char* traced = "";  // a piece of the trace, with --dev
    };
    const Case cases[] = {
        {"S starts at once", Hold("S", 1.0), "Play", 1},
        {"F passes at once", Hold("F", 1.0), "GameEnd", 2, "\"op\":\"OpenWinUI\""},
        // The boss's fall passes the level: the win panel, and the next map saved.
        {"B brings the boss, D brings it down", Hold("S", 1.0) + Hold("B", 2.0) + Hold("D", 3.0), "GameEnd",
         1, "\"key\":\"currentMap\""},
        {"L held three frames", Hold("L", 1.0, 3), "Pause", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const json with = Run(c.script, true);
        EXPECT_EQ(with.value("state", ""), c.state);
        EXPECT_EQ(with["prefs"].value("level", 0), c.level);
        EXPECT_TRUE(Traced(c.traced)) << c.traced;
        const json without = Run(c.script, false);
        EXPECT_EQ(without.value("state", ""), "Pause");
        EXPECT_EQ(without["prefs"].value("level", 0), 1);
    }
}

TEST_F(DevToolTest, OneWithThreeHeldRunsTimeAtATenth) {
    // 60 frames at normal speed, then 600 with 1 and 3 held: 1 s + 600 x 1/600 s.
    const std::string script =
        "{\"f\":60,\"op\":\"key\",\"key\":\"1\",\"down\":true}\n"
        "{\"f\":60,\"op\":\"key\",\"key\":\"3\",\"down\":true}\n";
    const json slowed = Run(script, true, {"--frames", "660"});
    EXPECT_NEAR(slowed.value("time", 0.0), 2.0, 0.02);
    const json normal = Run(script, false, {"--frames", "660"});
    EXPECT_NEAR(normal.value("time", 0.0), 11.0, 0.02);
}

TEST_F(DevToolTest, MCountsTheStandAloneFigureAsFailedEveryFrameItIsHeld) {
    const json summary = Run(Hold("S", 1.0) + Hold("M", 1.5, 2) + Hold("K", 2.0), true);
    EXPECT_EQ(summary.value("_numOfFailed", -1), 2);
}

}  // namespace
