#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/RunProgram.h"
#include "support/TempDir.h"

using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SimCommandTest : public ::testing::Test {
protected:
    testing_support::ProgramResult Sim(std::vector<std::string> args) {
        args.insert(args.begin(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS});
        return RunProgram(FREEZESHOT_EXE, args);
    }
    TempDir dir;
};

TEST_F(SimCommandTest, TheSameSeedAndScriptWriteTheSameTraceTwice) {
    const auto script =
        dir.Write("demo.jsonl", ReadFile(std::string(FREEZESHOT_TEST_ASSETS) + "/scripts/demo.jsonl"));
    std::vector<std::string> traces;
    for (int run = 0; run < 2; ++run) {
        const auto trace = dir.Path() / ("trace" + std::to_string(run) + ".jsonl");
        const auto prefs = dir.Path() / ("prefs" + std::to_string(run) + ".sqlite");
        const auto result = Sim({"--seconds", "12", "--seed", "5", "--script", script.string(), "--trace",
                                 trace.string(), "--prefs", prefs.string()});
        ASSERT_EQ(result.exitCode, 0) << result.err;
        traces.push_back(ReadFile(trace));
    }
    EXPECT_GT(traces[0].size(), 100u);
    EXPECT_EQ(traces[0], traces[1]);
}

TEST_F(SimCommandTest, BadOptionsAndScriptsExitTwoWithOneLine) {
    const auto unknownOp = dir.Write("op.jsonl", "{\"t\": 1, \"op\": \"jump\"}\n");
    const auto badJson =
        dir.Write("json.jsonl", "{\"t\": 1, \"op\": \"press\", \"x\": 0.5, \"y\": 0.5}\nnot json\n");
    const auto noWidget =
        dir.Write("widget.jsonl", "{\"t\": 0.1, \"op\": \"tap\", \"widget\": \"NoSuchButton\"}\n");
    const auto noTarget = dir.Write("aim.jsonl", "{\"t\": 0.1, \"op\": \"aim\", \"target\": \"Nobody\"}\n");
    struct Case {
        std::vector<std::string> args;
        std::string expected;  // a piece of the one-line reason
    };
    const std::vector<Case> cases = {
        {{}, "needs --seconds, --frames or --levels"},
        {{"--frames", "0"}, "--frames must be 1 or more"},
        {{"--seconds", "abc"}, "--seconds"},
        {{"--frames", "2", "--screen", "wide"}, "--screen expects WxH"},
        {{"--frames", "2", "--start-scene", "9"}, "--start-scene 9"},
        {{"--frames", "2", "--set", "Camera.zoom=2"}, "Camera has no field 'zoom'"},
        {{"--frames", "2", "--set", "Nothing.x=2"}, "no component type named 'Nothing'"},
        {{"--frames", "2", "--set", "broken"}, "Type.field=value"},
        {{"--frames", "2", "--script", (dir.Path() / "missing.jsonl").string()}, "cannot be read"},
        {{"--frames", "2", "--script", unknownOp.string()}, "line 1: unknown op 'jump'"},
        {{"--frames", "2", "--script", badJson.string()}, "line 2: not a JSON object"},
        {{"--frames", "20", "--script", noWidget.string()}, "line 1: no active widget named 'NoSuchButton'"},
        {{"--frames", "20", "--start-scene", "1", "--script", noTarget.string()},
         "line 1: no object named 'Nobody'"},
        {{"--frames", "2", "--log-level", "loud"}, "--log-level"},
        {{"--frames", "2", "--date", "2025-02-29"}, "--date expects a real day"},
        {{"--frames", "2", "--date", "tomorrow"}, "--date expects a real day"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        args.insert(args.end(), {"--prefs", ":memory:"});
        const auto result = Sim(args);
        EXPECT_EQ(result.exitCode, 2) << c.expected;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST_F(SimCommandTest, WithoutPrefsARunKeepsProgressInMemoryAndReadsTheDateItIsGiven) {
    // The player's real save would be under these folders.
    const auto home = dir.Path() / "home";
    std::filesystem::create_directories(home);
    const std::string oldHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const std::string oldData = std::getenv("XDG_DATA_HOME") != nullptr ? std::getenv("XDG_DATA_HOME") : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    const auto plain = Sim({"--frames", "30", "--start-scene", "1", "--summary", "-"});
    const auto dated =
        Sim({"--frames", "30", "--start-scene", "1", "--summary", "-", "--date", "2024-02-29T23:30"});
    setenv("HOME", oldHome.c_str(), 1);
    oldData.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", oldData.c_str(), 1);

    ASSERT_EQ(plain.exitCode, 0) << plain.err;
    ASSERT_EQ(dated.exitCode, 0) << dated.err;
    EXPECT_TRUE(std::filesystem::is_empty(home)) << "a run without --prefs wrote to the user's folders";
    EXPECT_NE(plain.out.find("\"firstPlayDate\": \"Wednesday, 01 January 2025\""), std::string::npos)
        << plain.out;
    EXPECT_NE(dated.out.find("\"firstPlayDate\": \"Thursday, 29 February 2024\""), std::string::npos)
        << dated.out;
}

TEST_F(SimCommandTest, TheSameDragTurnsTheViewAsFarAtAnyFrameRate) {
    // Once the level is in Play: press, then drag right and down in steps
    // (a drag down looks up), holding on (a release would fire).
    std::string text =
        "{\"t\": 1, \"op\": \"tap\", \"widget\": \"StartBtn\"}\n"
        "{\"t\": 8, \"op\": \"press\", \"x\": 0.5, \"y\": 0.5}\n";
    for (int i = 1; i <= 10; ++i) {
        text += "{\"t\": " + std::to_string(9.0 + 0.1 * i) +
                ", \"op\": \"move\", \"x\": " + std::to_string(0.5 + 0.01 * i) +
                ", \"y\": " + std::to_string(0.5 - 0.005 * i) + "}\n";
    }
    const auto still = dir.Write("still.jsonl", text.substr(0, text.find("{\"t\": 9.1")));
    const auto drag = dir.Write("drag.jsonl", text);
    auto view = [&](const std::filesystem::path& script, const char* dt) {
        const auto result = Sim({"--seconds", "11", "--dt", dt, "--start-scene", "1", "--script",
                                 script.string(), "--prefs", ":memory:", "--summary", "-"});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const auto summary = nlohmann::json::parse(result.out);
        EXPECT_EQ(summary["state"], "Play") << dt;
        return std::pair(summary["view"]["yaw"].get<double>(), summary["view"]["pitch"].get<double>());
    };
    const auto [yaw0, pitch0] = view(still, "0.0166666667");
    for (const char* dt : {"0.0333333333", "0.0166666667", "0.0083333333", "0.0041666667"}) {
        SCOPED_TRACE(dt);
        const auto [yaw, pitch] = view(drag, dt);
        // 128 px right and 36 px down at 100 / 60 degrees a pixel, halved by the raised scope.
        EXPECT_NEAR(yaw - yaw0, 128.0 * 100.0 / 60.0 * 0.5, 0.01);
        EXPECT_NEAR(pitch - pitch0, 36.0 * 100.0 / 60.0 * 0.5, 0.01);
    }
}

TEST_F(SimCommandTest, TheSummaryGivesFramesTimeSceneAndEveryPrefsKey) {
    const auto prefs = dir.Path() / "p.sqlite";
    ASSERT_EQ(
        RunProgram(FREEZESHOT_EXE, {"prefs", "--prefs", prefs.string(), "set", "level", "int", "7"}).exitCode,
        0);
    const auto result = Sim({"--frames", "30", "--prefs", prefs.string(), "--summary", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.out.find("\"frames\": 30"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"time\": 0.5"), std::string::npos) << result.out;
    EXPECT_NE(result.out.find("\"level\": 7"), std::string::npos) << result.out;
}

}  // namespace
