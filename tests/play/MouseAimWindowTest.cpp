#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "PhotographedRun.h"

namespace {

using play_test::Brightness;

// A mouse in a real window: its button and its moves go through SDL's event
// queue and the input backend in whole window points, as a desk mouse's do.
// The crowd stands at the far end of the course (it never runs), and on the
// red light the view is scoped in and steered onto one runner's head in
// small whole-count steps, then the button is let go.
TEST(MouseAimWindow, AScopedMouseInWholeCountsPutsTheCrosshairOnAFarHeadAndMakesAHeadShot) {
    const std::string head = "mixamorig:Hips/mixamorig:Spine/mixamorig:Head";
    const play_test::PhotographedRun run(
        R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":9.2,"op":"press","x":0.5,"y":0.5,"device":"mouse"}
{"t":10,"op":"aim","target":"Runner 3","part":")" +
            head + R"(","device":"mouse"}
{"t":10,"op":"release"})",
        11.0, {9.9},
        {"--set", "NpcController.minSpeed=0", "--set", "NpcController.maxSpeed=0", "--set",
         "NpcController.stopFailChance=0", "--set", "NpcController.lateStopFailChance=0", "--set",
         "GeneralManager.allFailChance=-1", "--set", "MouseLook.aimStepMaxDegrees=0.5",
         // The frame-by-frame movement lines below are debug lines.
         "--log-level", "debug"});
    ASSERT_EQ(run.result.exitCode, 0) << run.result.err;

    // The scope was up before the mouse began to steer.
    const play_test::Picture& scoped = run.At(9.9);
    EXPECT_LT(Brightness(scoped.Mean({{0, 0}, {60, 60}})), 35.0f);

    const double shot = run.TimeOf({{"k", "npc"}, {"name", "Runner 3"}, {"event", "headshot"}});
    ASSERT_GT(shot, 10.0) << "no head shot on Runner 3";
    EXPECT_EQ(run.TimeOf({{"k", "npc"}, {"name", "Runner 3"}, {"event", "dead"}}), shot);
    // Each frame logs the pointer's horizontal movement (at the debug level): whole counts only,
    // and several frames of them on the way to the head.
    int moving = 0;
    for (const nlohmann::json& event : run.trace) {
        if (event["k"] != "log" || event["t"].get<double>() < 10.0 || event["t"].get<double>() > shot) {
            continue;
        }
        char* end = nullptr;
        const std::string text = event["text"].get<std::string>();
        const double dx = std::strtod(text.c_str(), &end);
        if (end == text.c_str() || *end != '\0') {
            continue;  // not a movement line
        }
        EXPECT_EQ(dx, std::round(dx)) << "a move of part of a count at " << event["t"];
        moving += dx != 0.0 ? 1 : 0;
    }
    EXPECT_GE(moving, 3);
}

}  // namespace
