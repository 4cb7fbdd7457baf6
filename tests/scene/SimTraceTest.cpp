#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "GameRun.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// The program itself, headless, with a script that taps the start button as
// a player would: the countdown runs, the level starts and the light cycles.
TEST(GameSceneProgram, ATapOnStartRunsTheCountdownIntoPlayAndTheLightCycle) {
    testing_support::TempDir dir;
    const auto script = dir.Write("start.jsonl", "{\"t\":1,\"op\":\"tap\",\"widget\":\"StartBtn\"}\n");
    const auto result = testing_support::RunProgram(
        FREEZESHOT_EXE, {"sim", "--start-scene", "1", "--seconds", "12", "--prefs", ":memory:", "--assets",
                         scene_test::AssetsDir().string(), "--script", script.string(), "--trace", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;

    // The story of the run, in order: the countdown's numbers, the state
    // changes and the light changes.
    std::vector<std::string> story;
    double startedAt = -1.0;
    size_t start = 0;
    while (start < result.out.size()) {
        const size_t end = result.out.find('\n', start);
        const json event = json::parse(result.out.substr(start, end - start));
        start = end == std::string::npos ? result.out.size() : end + 1;
        const std::string kind = event["k"];
        if (kind == "text" && event["widget"] == "counterText") {
            story.push_back("count " + event["text"].get<std::string>());
        } else if (kind == "state") {
            story.push_back(event["state"].get<std::string>());
            if (event["state"] == "Play") {
                startedAt = event["t"];
            }
        } else if (kind == "light") {
            story.push_back(event["light"].get<std::string>());
        } else if (kind == "log" && event["level"] != "info") {
            ADD_FAILURE() << event.dump();
        }
    }
    // The countdown's own Start shows its resting number before the tap.
    // Later lights depend on the crowd (failures hold the cycle), so only
    // the first green and red phase are certain.
    const std::vector<std::string> expected = {"Pause",   "Red",     "count 5", "count 5",
                                               "count 4", "count 3", "count 2", "count 1",
                                               "Play",    "Green",   "Red"};
    ASSERT_GE(story.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(story.begin(), story.begin() + expected.size()), expected);
    EXPECT_NEAR(startedAt, 6.0, 0.1);
}

}  // namespace
