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
        const auto result = Sim({"--seconds", "16", "--seed", "5", "--script", script.string(), "--trace",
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
    const auto longScript = dir.Write("long.jsonl", std::string(100'001, '\n'));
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
        // A value that does not fit its field is refused at start, not skipped.
        {{"--frames", "2", "--set", "Camera.fieldOfView=abc"},
         "--set Camera.fieldOfView=abc: expected a number, got a string"},
        {{"--frames", "2", "--set", "Camera.fieldOfView=nan"},
         "--set Camera.fieldOfView=nan: expected a number, got a string"},
        {{"--frames", "2", "--set", "Camera.fieldOfView=1e400"},
         "--set Camera.fieldOfView=1e400: the number is out of range"},
        {{"--frames", "2", "--set", "Camera.fieldOfView=1e39"}, "number 1e+39 is out of range"},
        // Not UTF-8: the message about the value must not fail on the value.
        {{"--frames", "2", "--set", "FigurePoses.celebrationPose=-1\xF8"},
         "unknown value \"-1\xEF\xBF\xBD\""},
        // Output that does not all get there.
        {{"--frames", "2", "--trace", "/dev/full"}, "--trace /dev/full: could not be written in full"},
        {{"--frames", "2", "--summary", "/dev/full"}, "--summary /dev/full: could not be written in full"},
        {{"--frames", "2", "--story", "--trace", "-"}, "--story and --trace - would both write"},
        // Scripts that are not files of a bounded size.
        {{"--frames", "2", "--script", dir.Path().string()}, "is a folder, not a file"},
        {{"--frames", "2", "--script", "/dev/zero"}, "/dev/zero: longer than the limit of 4194304 bytes"},
        {{"--frames", "2", "--script", longScript.string()}, "more than the limit of 100000 lines"},
        // Ranges: a seed must fit 64 bits, unwrapped; a run must end in sane time.
        {{"--frames", "100000001"}, "--frames must be 1 or more, and at most 100000000"},
        {{"--frames", "2", "--seed", "18446744073709551616"},
         "--seed must be a whole number from 0 to 18446744073709551615; got '18446744073709551616'"},
        {{"--frames", "2", "--seed", "-1"}, "--seed must be a whole number"},
        {{"--frames", "2", "--seed", "5x"}, "--seed must be a whole number"},
        // An empty path would have meant the player's real save.
        {{"--frames", "2", "--prefs", ""}, "--prefs needs a path (or :memory: to keep nothing)"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        if (std::find(args.begin(), args.end(), "--prefs") == args.end()) {
            args.insert(args.end(), {"--prefs", ":memory:"});
        }
        const auto result = Sim(args);
        EXPECT_EQ(result.exitCode, 2) << c.expected;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

TEST_F(SimCommandTest, BadUsageOutsideSimExitsTwoWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"prefs", "--prefs", "", "list"}, "--prefs needs a path"},
        {{"play", "--screenshot", "1:" + (dir.Path() / "missing/shot.png").string()},
         "there is no folder " + (dir.Path() / "missing").string()},
        {{"play", "--dt", "0"}, "--dt must be from 0.0001 to 1 second"},
        // A picture the run ends before could never be taken.
        {{"play", "--seconds", "2.5", "--screenshot", "1:" + (dir.Path() / "a.png").string(), "--screenshot",
          "3:" + (dir.Path() / "b.png").string()},
         "--screenshot 3:" + (dir.Path() / "b.png").string() + ": the run ends before it, at --seconds 2.5"},
    };
    for (const Case& c : cases) {
        const auto result = RunProgram(FREEZESHOT_EXE, c.args);
        EXPECT_EQ(result.exitCode, 2) << c.expected;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
}

// What a command answers on standard output is its result: lost to a full
// disk, the command fails in one line (bad input, as for any output that
// cannot be written) instead of ending with success.
TEST_F(SimCommandTest, EveryCommandWhoseStandardOutputIsLostExitsTwoWithOneLine) {
    const std::string prefs = (dir.Path() / "prefs.sqlite").string();
    const std::string assets = FREEZESHOT_TEST_ASSETS;
    // A save with a key and a backup, so every prefs command has something to say.
    ASSERT_EQ(RunProgram(FREEZESHOT_EXE, {"prefs", "--prefs", prefs, "set", "level", "int", "3"}).exitCode,
              0);
    ASSERT_EQ(Sim({"--frames", "2", "--prefs", prefs, "--log-level", "off"}).exitCode, 0);
    const std::vector<std::vector<std::string>> commands = {
        {"prefs", "--prefs", prefs, "list"},
        {"prefs", "--prefs", prefs, "get", "level"},
        {"prefs", "--prefs", prefs, "backups"},
        {"prefs", "--prefs", prefs, "restore", "1"},
        {"--version"},
        {"--help"},
        {"sim", "--assets", assets, "--prefs", ":memory:", "--frames", "2", "--summary", "-"},
        {"sim", "--assets", assets, "--prefs", ":memory:", "--frames", "2", "--trace", "-"},
        {"sim", "--assets", assets, "--prefs", ":memory:", "--frames", "2", "--story"},
        {"sim", "--assets", assets, "--bot", "--levels", "1", "--skill", "1"},
    };
    for (const std::vector<std::string>& command : commands) {
        std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" > /dev/full", FREEZESHOT_EXE};
        args.insert(args.end(), command.begin(), command.end());
        const auto result = RunProgram("/bin/sh", args);
        const std::string name = command[0] + " " + command.back();
        EXPECT_EQ(result.exitCode, 2) << name << ": " << result.err;
        EXPECT_NE(result.err.find("could not be written in full"), std::string::npos)
            << name << ": " << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << name << ": " << result.err;
    }
}

// A copy of the assets with one file changed: what a player's broken install
// or a hostile file would hold.
class BrokenAssetsTest : public SimCommandTest {
protected:
    void SetUp() override {
        std::filesystem::copy(FREEZESHOT_TEST_ASSETS, assets, std::filesystem::copy_options::recursive);
    }
    // Replaces the first `from` in the file with `to`.
    void Change(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = ReadFile(assets / file);
        const auto at = text.find(from);
        ASSERT_NE(at, std::string::npos) << file << " has no " << from;
        dir.Write("assets/" + file, text.replace(at, from.size(), to));
    }
    void Restore(const std::string& file) {
        std::filesystem::copy_file(std::filesystem::path(FREEZESHOT_TEST_ASSETS) / file, assets / file,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    testing_support::ProgramResult SimOn(std::vector<std::string> args) {
        args.insert(args.begin(), {"sim", "--assets", assets.string(), "--prefs", ":memory:"});
        return RunProgram(FREEZESHOT_EXE, args);
    }
    std::filesystem::path assets = dir.Path() / "assets";
};

TEST_F(BrokenAssetsTest, MalformedDataAnywhereExitsTwoNamingTheFileThePlaceAndTheProblem) {
    struct Case {
        std::string file;
        std::string from;
        std::string to;
        std::string expected;  // after "<assets>/<file>: "
    };
    const std::vector<Case> cases = {
        // A map is placed by its level, mid-run: the run stops there.
        {"Maps/Map_0.json", "\"cellSize\": 0.25", "\"cellSize\": 1e999",
         ": is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        {"Maps/Map_0.json", "\"cellSize\": 0.25", "\"cellSize\": 0.001",
         "/object/components/1/fields/cellSize: expected a number of 0.05 or more, got 0.001"},
        {"Maps/Map_0.json", "\"format\": 1", "\"format\": \"1\"",
         "/format: unsupported format \"1\" (expected 1)"},
        {"Maps/Map_0.json", "\"cellSize\": 0.25", "\"cellSize\": \"fine\"",
         "/object/components/1/fields/cellSize: expected a number, got a string"},
        // The game scene, loaded by the loading scene mid-run.
        {"scenes/Game.json", "\"format\": 1", "\"format\": [1]",
         "/format: unsupported format [1] (expected 1)"},
        // A template the level places.
        {"templates/Contestant.json", "\"format\": 1", "\"format\": 1e999",
         ": is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
    };
    for (const Case& c : cases) {
        Change(c.file, c.from, c.to);
        const auto result = SimOn({"--seconds", "5"});
        Restore(c.file);
        EXPECT_EQ(result.exitCode, 2) << c.file << ": " << c.to;
        const std::string line = "freezeshot: " + (assets / c.file).string() + ": " + c.expected + "\n";
        EXPECT_TRUE(result.err.ends_with(line)) << result.err;
        EXPECT_EQ(result.err.find("internal failure"), std::string::npos) << result.err;
    }
}

TEST_F(SimCommandTest, LevelsCountsTheEndsOfLevels) {
    // The shot at an unmarked runner loses the level at once, in seconds; the
    // run stops with it, not at the hour-a-level cap.
    const auto result = Sim({"--levels", "1", "--start-scene", "1", "--prefs", ":memory:", "--script",
                             std::string(FREEZESHOT_TEST_ASSETS) + "/../tests/golden/wrong_shot.script.jsonl",
                             "--summary", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto summary = nlohmann::json::parse(result.out);
    EXPECT_EQ(summary["state"], "GameEnd");
    EXPECT_LT(summary["frames"].get<int>(), 60 * 15);
}

TEST_F(SimCommandTest, TheStoryTellsARunInPlainLines) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> expected;  // in order, among the others
    };
    const std::string assets = FREEZESHOT_TEST_ASSETS;
    const std::vector<Case> cases = {
        // The demo scripts/play runs: a runner moves on red and is shot, and
        // the race goes on.
        {"demo",
         {"--seconds", "26", "--script", assets + "/scripts/demo.jsonl"},
         {"The game scene opens.", "Countdown: 5", "Countdown: 1", "Go: the race is on.", "Green light: run!",
          "Red light: nobody may move.", "Runner 2 moved on a red light.",
          "Runner 2 runs for it: a marked target.", "The sniper fires (shot 1).", "Runner 2 is shot dead.",
          "Green light: run!"}},
        // A runner who kept the rules is shot: the level is lost, and says why.
        {"wrong shot",
         {"--start-scene", "1", "--seed", "7", "--seconds", "20", "--script",
          assets + "/../tests/golden/wrong_shot.script.jsonl"},
         {"Go: the race is on.", "The sniper fires (shot 1).",
          "Runner 5 is shot dead, though it did nothing wrong.", "The level is over.", "Level 1 is lost."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--prefs", ":memory:", "--story"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto result = Sim(args);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        std::istringstream lines(result.out);
        std::vector<std::string> told;
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line.find('{'), std::string::npos) << "a raw trace line: " << line;
            told.push_back(line.substr(line.find("s  ") + 3));
        }
        auto at = told.begin();
        for (const std::string& line : c.expected) {
            at = std::find(at, told.end(), line);
            ASSERT_NE(at, told.end()) << "missing or out of order: " << line << "\n" << result.out;
        }
        EXPECT_LT(told.size(), 40u) << result.out;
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
