#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;

// The first line where two traces part, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream left(a);
    std::istringstream right(b);
    std::string l;
    std::string r;
    for (int line = 1;; ++line) {
        const bool moreLeft = static_cast<bool>(std::getline(left, l));
        const bool moreRight = static_cast<bool>(std::getline(right, r));
        if (!moreLeft && !moreRight) {
            return "none";
        }
        if (l != r || moreLeft != moreRight) {
            return "line " + std::to_string(line) + ":\n  window: " + (moreLeft ? l : "(end)") +
                   "\n  replay: " + (moreRight ? r : "(end)");
        }
    }
}

// A window session as a player has one: a save with progress in it, the
// clock's own seed and date, a tap, a mouse that scopes in, turns and fires
// through the window's event queue, a finger, keys. Replayed headless from
// its recording, it writes the window's trace byte for byte. The steps are
// fixed so that the shot lands however busy the machine is; the recording
// still carries each frame's step to the replay.
TEST(RecordReplayWindow, AReplayedSessionWritesTheWindowsTraceByteForByte) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    const testing_support::TempDir dir;
    const std::string assets = scene_test::AssetsDir().string();
    const std::string prefs = (dir.Path() / "prefs.sqlite").string();
    for (const std::vector<std::string>& set :
         {std::vector<std::string>{"level", "int", "3"}, std::vector<std::string>{"coins", "int", "250"}}) {
        std::vector<std::string> args = {"prefs", "--prefs", prefs, "set"};
        args.insert(args.end(), set.begin(), set.end());
        ASSERT_EQ(RunProgram(FREEZESHOT_EXE, args).exitCode, 0);
    }
    const auto script = dir.Write("script.jsonl", R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":3,"op":"press","x":0.3,"y":0.6}
{"t":3.3,"op":"move","x":0.35,"y":0.6}
{"t":3.5,"op":"release"}
{"t":4,"op":"key","key":"S","down":true}
{"t":4.2,"op":"key","key":"S","down":false}
{"t":8.6,"op":"press","x":0.5,"y":0.5,"device":"mouse"}
{"t":9.0,"op":"aim","target":"Runner 3","device":"mouse"}
{"t":9.0,"op":"release"})");
    const auto windowTrace = dir.Path() / "window.jsonl";
    const auto recording = dir.Path() / "session.jsonl";
    const ProgramResult played = RunProgram(FREEZESHOT_EXE, {"play",
                                                             "--size",
                                                             "960x540",
                                                             "--start-scene",
                                                             "1",
                                                             "--prefs",
                                                             prefs,
                                                             "--assets",
                                                             assets,
                                                             "--script",
                                                             script.string(),
                                                             "--seconds",
                                                             "11",
                                                             "--dt",
                                                             "0.016666666666666666",
                                                             "--trace",
                                                             windowTrace.string(),
                                                             "--record",
                                                             recording.string(),
                                                             "--log-level",
                                                             "error"});
    ASSERT_EQ(played.exitCode, 0) << played.err;

    const auto replayTrace = dir.Path() / "replay.jsonl";
    const ProgramResult replayed = RunProgram(
        FREEZESHOT_EXE,
        {"sim", "--replay", recording.string(), "--assets", assets, "--trace", replayTrace.string()});
    ASSERT_EQ(replayed.exitCode, 0) << replayed.err;

    const std::string window = ReadFile(windowTrace);
    const std::string replay = ReadFile(replayTrace);
    EXPECT_TRUE(window == replay) << "first difference: " << FirstDifference(window, replay);
    // The session did play: the saved level on the screen, the race, a shot.
    EXPECT_NE(window.find(R"("k":"state","state":"Play")"), std::string::npos);
    EXPECT_NE(window.find(R"("k":"prefs","key":"shotsFired")"), std::string::npos);
    const std::string recorded = ReadFile(recording);
    EXPECT_NE(recorded.find(R"("device":"mouse")"), std::string::npos);
    EXPECT_NE(recorded.find(R"("device":"finger")"), std::string::npos);
    EXPECT_NE(recorded.find(R"("op":"key","key":"S")"), std::string::npos);
}

}  // namespace
