#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

const std::filesystem::path kGolden =
    std::filesystem::path(FREEZESHOT_TEST_ASSETS) / ".." / "tests" / "golden";

std::vector<nlohmann::json> ReadTrace(const std::filesystem::path& file) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(ReadFile(file));
    for (std::string line; std::getline(lines, line);) {
        events.push_back(nlohmann::json::parse(line));
    }
    return events;
}

// The trace as the level lived it: every event at its game time, without
// the frame numbers (a pause adds frames) and without the pause itself.
std::vector<std::string> LevelEvents(const std::vector<nlohmann::json>& trace) {
    std::vector<std::string> events;
    for (nlohmann::json event : trace) {
        if (event["k"] != "pause") {
            event.erase("f");
            events.push_back(event.dump());
        }
    }
    return events;
}

class PauseTest : public ::testing::Test {
protected:
    std::vector<nlohmann::json> Sim(const std::vector<std::string>& args, const std::string& script,
                                    const std::string& name) {
        const auto scriptFile = dir.Write(name + ".jsonl", script);
        const auto trace = dir.Path() / (name + ".trace.jsonl");
        std::vector<std::string> all = {"sim",         "--assets", FREEZESHOT_TEST_ASSETS, "--prefs",
                                        ":memory:",    "--script", scriptFile.string(),    "--trace",
                                        trace.string()};
        all.insert(all.end(), args.begin(), args.end());
        const auto result = RunProgram(FREEZESHOT_EXE, all);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return ReadTrace(trace);
    }
    TempDir dir;
};

TEST_F(PauseTest, ALevelPausedForTenSecondsEndsAsTheSameLevelUnpaused) {
    struct Run {
        const char* name;
        std::vector<std::string> args;
        int pauseAt;  // seconds of game time
    };
    const std::vector<Run> runs = {
        // A calm crowd finishes, then the boss is shot down after the pause.
        {"boss_pass",
         {"--start-scene", "1", "--seconds", "63", "--seed", "7", "--set", "NpcController.stopFailChance=0",
          "--set", "NpcController.lateStopFailChance=-1", "--set", "GeneralManager.allFailChance=-1"},
         30},
        // The whole crowd runs on red and escapes around the pause.
        {"all_fail_red",
         {"--start-scene", "1", "--seconds", "60", "--seed", "7", "--set",
          "GeneralManager.allFailChance=100"},
         20},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        // Esc at the pause time; ten seconds of frames later, Resume. Script
        // events run in written order, so the pause goes in at its time.
        const std::string at = std::to_string(run.pauseAt);
        const std::string pause = "{\"t\":" + at + ",\"op\":\"key\",\"key\":\"Escape\"}\n{\"t\":" + at +
                                  ",\"op\":\"key\",\"key\":\"Escape\",\"down\":false}\n{\"f\":" +
                                  std::to_string(run.pauseAt * 60 + 600) +
                                  ",\"op\":\"tap\",\"widget\":\"PauseResumeBtn\"}\n";
        std::string script;
        std::string pausedScript;
        std::istringstream lines(ReadFile(kGolden / (std::string(run.name) + ".script.jsonl")));
        bool inserted = false;
        for (std::string line; std::getline(lines, line);) {
            if (!inserted && nlohmann::json::parse(line)["t"].get<double>() > run.pauseAt) {
                pausedScript += pause;
                inserted = true;
            }
            script += line + "\n";
            pausedScript += line + "\n";
        }
        if (!inserted) {
            pausedScript += pause;
        }
        const auto plain = Sim(run.args, script, std::string(run.name) + "_plain");
        const auto paused = Sim(run.args, pausedScript, std::string(run.name) + "_paused");

        std::vector<std::int64_t> pauseFrames;
        for (const auto& event : paused) {
            if (event["k"] == "pause") {
                pauseFrames.push_back(event["f"].get<std::int64_t>());
                EXPECT_NEAR(event["t"].get<double>(), run.pauseAt, 1e-3);
            }
        }
        ASSERT_EQ(pauseFrames.size(), 2u);
        EXPECT_GE(pauseFrames[1] - pauseFrames[0], 600);
        // The level went on well past the pause to its end, and every event
        // came out the same, at the same game time.
        EXPECT_GT(plain.back()["t"].get<double>(), run.pauseAt + 10.0);
        EXPECT_NE(std::find_if(plain.begin(), plain.end(),
                               [](const nlohmann::json& event) {
                                   return event["k"] == "state" && event["state"] == "GameEnd";
                               }),
                  plain.end());
        EXPECT_EQ(LevelEvents(paused), LevelEvents(plain));
    }
}

TEST_F(PauseTest, LosingTheFocusPausesAndARunLeftPausedEndsWithAWarning) {
    const std::string script =
        "{\"t\":1,\"op\":\"tap\",\"widget\":\"StartBtn\"}\n"
        "{\"t\":8,\"op\":\"focus\",\"focused\":false}\n"
        "{\"t\":8.5,\"op\":\"focus\",\"focused\":true}\n";
    // --seconds 30 could never come: game time stops at 8.
    const auto trace = Sim({"--start-scene", "1", "--seconds", "30"}, script, "focus");
    ASSERT_FALSE(trace.empty());
    int pauses = 0;
    for (const auto& event : trace) {
        if (event["k"] == "pause") {
            ++pauses;
            EXPECT_TRUE(event["paused"].get<bool>());
            EXPECT_NEAR(event["t"].get<double>(), 8.0, 0.05);
        }
    }
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(trace.back()["k"], "log");
    EXPECT_EQ(trace.back()["text"], "The game is paused and the script has no input left to resume it");
}

}  // namespace
