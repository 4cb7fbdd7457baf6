#include <gtest/gtest.h>

#include "app/ScriptPlayer.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"

using app::ScriptEvent;
using app::ScriptHooks;
using app::ScriptPlayer;
using platform::Engine;
using platform::Input;

namespace {

// What the input looked like in each frame, as game code would read it.
struct Frame {
    bool down, up, held;
    platform::Vec2 position;
    platform::PointerKind kind;
};

class ScriptPlayerTest : public ::testing::Test {
protected:
    void Play(const std::string& script, ScriptHooks hooks, int frames) {
        engine.AddSystem(
            std::make_unique<ScriptPlayer>(ScriptPlayer::Parse(script, "test"), std::move(hooks), "test"));
        for (int i = 0; i < frames; ++i) {
            engine.Frame(0.1);
            log.push_back(
                {input->GetMouseButtonDown(0), input->GetMouseButtonUp(0), input->GetMouseButton(0),
                 input->MousePosition(),
                 input->TouchCount() > 0 ? input->GetTouch(0).kind : platform::PointerKind::Finger});
        }
    }
    Engine engine;
    Input* input = engine.AddSystem(std::make_unique<Input>());
    std::vector<Frame> log;
};

TEST_F(ScriptPlayerTest, TimedEventsLandOnTheirFrameAndTapsLiftAFrameLater) {
    ScriptHooks hooks;
    hooks.widgetCentre = [](Engine&, const std::string& name) -> std::optional<platform::Vec2> {
        return name == "StartBtn" ? std::optional(platform::Vec2(100, 50)) : std::nullopt;
    };
    Play(R"({"t": 0.3, "op": "tap", "widget": "StartBtn"}
{"f": 4, "op": "press", "x": 0.5, "y": 0.25}
{"t": 0.6, "op": "move", "x": 1, "y": 1}
{"t": 0.7, "op": "release"})",
         hooks, 8);
    // t = 0.3 is frame 3; the tap's release holds the press of frame 4 back by one frame.
    EXPECT_TRUE(log[2].down);
    EXPECT_EQ(log[2].position, platform::Vec2(100, 50));
    EXPECT_TRUE(log[3].up);
    EXPECT_TRUE(log[4].down);
    EXPECT_EQ(log[4].position, platform::Vec2(640, 180));
    EXPECT_EQ(log[5].position, platform::Vec2(1280, 720));
    EXPECT_TRUE(log[6].up);
    EXPECT_FALSE(log[7].held);
}

TEST_F(ScriptPlayerTest, AnAimHoldsLaterEventsUntilTheViewIsOnTarget) {
    int turns = 0;
    ScriptHooks hooks;
    hooks.aimStep = [&turns](Engine&, const app::ScriptEvent&) {
        return ScriptHooks::AimResult{
            ++turns < 4 ? ScriptHooks::AimState::Turning : ScriptHooks::AimState::OnTarget, false,
            std::nullopt};
    };
    Play(R"({"t": 0.1, "op": "aim", "target": "Runner 3"}
{"t": 0.1, "op": "release"})",
         hooks, 8);
    EXPECT_TRUE(log[0].down);  // the finger goes down at the centre
    EXPECT_EQ(log[0].position, platform::Vec2(640, 360));
    for (int i = 1; i < 4; ++i) {
        EXPECT_TRUE(log[i].held) << i;
    }
    EXPECT_TRUE(log[4].up);  // released once the aim was done
}

TEST_F(ScriptPlayerTest, AScriptedMouseLandsOnWholePixelsAndCanBeHandedToAWindow) {
    std::vector<std::pair<ScriptPlayer::PointerAction, platform::Vec2>> handed;
    const std::string script = R"({"f": 1, "op": "press", "x": 0.5004, "y": 0.5, "device": "mouse"}
{"f": 2, "op": "move", "x": 0.25, "y": 0.7503}
{"f": 3, "op": "release"}
{"f": 4, "op": "press", "x": 0.5004, "y": 0.5})";
    Play(script, {}, 5);
    EXPECT_EQ(log[0].position, platform::Vec2(641, 360));
    EXPECT_EQ(log[0].kind, platform::PointerKind::Mouse);
    EXPECT_EQ(log[1].position, platform::Vec2(320, 540));  // a move keeps the kind that is down
    EXPECT_TRUE(log[2].up);
    EXPECT_EQ(log[3].position, platform::Vec2(0.5004f * 1280.0f, 360.0f));  // a finger keeps its fractions
    EXPECT_EQ(log[3].kind, platform::PointerKind::Finger);

    // A window takes the mouse's events into its own queue instead.
    Engine windowed;
    auto* player = windowed.AddSystem(
        std::make_unique<ScriptPlayer>(ScriptPlayer::Parse(script, "test"), ScriptHooks{}, "test"));
    auto* windowInput = windowed.AddSystem(std::make_unique<Input>());
    player->SetMouseFeed([&](ScriptPlayer::PointerAction action, platform::Vec2 at) {
        handed.emplace_back(action, at);
        if (action == ScriptPlayer::PointerAction::Down) {
            windowInput->PointerDown(at, platform::PointerKind::Mouse);
        } else if (action == ScriptPlayer::PointerAction::Move) {
            windowInput->PointerMove(at);
        } else {
            windowInput->PointerUp();
        }
    });
    for (int i = 0; i < 5; ++i) {
        windowed.Frame(0.1);
    }
    using Action = ScriptPlayer::PointerAction;
    EXPECT_EQ(handed, (std::vector<std::pair<Action, platform::Vec2>>{
                          {Action::Down, {641, 360}}, {Action::Move, {320, 540}}, {Action::Up, {320, 540}}}));
}

TEST_F(ScriptPlayerTest, ParseRefusesWhatItCannotPlay) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"op": "press", "x": 0.5, "y": 0.5})", "line 1: needs a time \"t\" or a frame \"f\""},
        {R"({"t": 1, "op": "press", "x": 1.5, "y": 0.5})", "press needs \"x\" from 0 to 1"},
        {R"({"t": 1, "op": "tap"})", "tap needs a \"widget\" string"},
        {R"({"t": -1, "op": "release"})", "\"t\" must be a number of seconds"},
        {R"({"f": 0, "op": "release"})", "\"f\" must be a frame number"},
        {R"({"t": 1, "op": "key", "key": "S", "down": "yes"})", "\"down\" must be true or false"},
        {"\n\n{\"t\": 1}", "line 3: needs an \"op\""},
        {R"({"t": 1, "op": "press", "x": 0.5, "y": 0.5, "device": "pen"})",
         "\"device\" must be \"finger\" or"},
        {R"({"t": 1, "op": "key", "key": "S", "device": "mouse"})", "key takes no \"device\""},
        {R"({"t": 1, "op": "aim", "target": "Runner 3", "part": 7})", "aim needs a \"part\" string"},
    };
    for (const auto& [script, message] : cases) {
        try {
            ScriptPlayer::Parse(script, "s.jsonl");
            ADD_FAILURE() << "accepted " << script;
        } catch (const app::ScriptError& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
