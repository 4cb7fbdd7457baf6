#include <gtest/gtest.h>

#include <SDL.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputBackend.h"

namespace {

using platform::Vec2;

// Events are built by hand: the backend only reads them, so no video
// subsystem is needed.
class SdlInputBackendTest : public ::testing::Test {
protected:
    void Feed(const SDL_Event& event) { backend.Handle(event, input, window, drawable); }
    void Frame() { input.BeginFrame(engine); }

    // Motion and button data are different members of the SDL_Event union, so the type decides
    // which one is filled. SDL marks mouse events it makes from touches with SDL_TOUCH_MOUSEID in
    // which.
    static SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
        SDL_Event event{};
        event.type = type;
        if (type == SDL_MOUSEMOTION) {
            event.motion.x = x;
            event.motion.y = y;
            event.motion.which = which;
        } else {
            event.button.x = x;
            event.button.y = y;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.which = which;
        }
        return event;
    }
    // SDL gives finger positions as fractions from 0 to 1 with y downwards, not in window points
    // like the mouse.
    static SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event event{};
        event.type = type;
        event.tfinger.fingerId = id;
        event.tfinger.x = x;
        event.tfinger.y = y;
        return event;
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode key, int repeat = 0) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.sym = key;
        event.key.repeat = static_cast<Uint8>(repeat);
        return event;
    }

    platform::Engine engine{1};
    platform::Input input;
    platform::SdlInputBackend backend;
    // A window of 100 x 50 points drawn at twice the density.
    Vec2 window{100, 50};
    Vec2 drawable{200, 100};
};

TEST_F(SdlInputBackendTest, TheMouseIsThePrimaryPointerFromTheBottomLeftInDrawablePixels) {
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 10, 20));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.MousePosition(), Vec2(20, 60));
    ASSERT_EQ(input.TouchCount(), 1);

    EXPECT_EQ(input.GetTouch(0).kind, platform::PointerKind::Mouse);

    Feed(Mouse(SDL_MOUSEMOTION, 15, 20));
    Frame();
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(10, 0));
    EXPECT_EQ(input.GetTouch(0).kind, platform::PointerKind::Mouse);

    Feed(Mouse(SDL_MOUSEBUTTONUP, 15, 20));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
}

TEST_F(SdlInputBackendTest, AFingerDrivesThePointerAndItsMouseEchoIsIgnored) {
    Feed(Finger(SDL_FINGERDOWN, 7, 0.5f, 0.25f));
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 99, 0, SDL_TOUCH_MOUSEID));
    Feed(Mouse(SDL_MOUSEMOTION, 99, 0, SDL_TOUCH_MOUSEID));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonDown(0));
    EXPECT_EQ(input.MousePosition(), Vec2(100, 75));
    EXPECT_EQ(input.GetTouch(0).kind, platform::PointerKind::Finger);

    // A second finger neither moves nor lifts the pointer.
    Feed(Finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f));
    Feed(Finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f));
    Feed(Finger(SDL_FINGERUP, 8, 0.1f, 0.1f));
    Frame();
    EXPECT_TRUE(input.GetMouseButton(0));
    EXPECT_EQ(input.MousePosition(), Vec2(100, 75));

    Feed(Finger(SDL_FINGERUP, 7, 0.25f, 0.25f));
    Frame();
    EXPECT_TRUE(input.GetMouseButtonUp(0));
    EXPECT_EQ(input.MousePosition(), Vec2(50, 75));
}

TEST_F(SdlInputBackendTest, KeysGoInUnderSdlNamesAndRepeatsAreNotNewPresses) {
    Feed(Key(SDL_KEYDOWN, SDLK_s));
    Frame();
    EXPECT_TRUE(input.GetKeyDown("S"));
    // SDL reports a held key as further SDL_KEYDOWN events with repeat set.
    Feed(Key(SDL_KEYDOWN, SDLK_s, 1));
    Frame();
    EXPECT_FALSE(input.GetKeyDown("S"));
    EXPECT_TRUE(input.GetKey("S"));
    Feed(Key(SDL_KEYUP, SDLK_s));
    Feed(Key(SDL_KEYDOWN, SDLK_F11));
    Frame();
    EXPECT_TRUE(input.GetKeyUp("S"));
    EXPECT_TRUE(input.GetKeyDown("F11"));
}

}  // namespace

namespace {

SDL_Event WindowEvent(SDL_WindowEventID id) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = static_cast<Uint8>(id);
    return event;
}

// The window's focus is input like the rest: a pause can follow it, and a
// recording of the session keeps it, in order with the pointer and keys.
TEST_F(SdlInputBackendTest, TheWindowLosingFocusIsSeenAtTheNextSnapshotAndHeardWithTheOtherInput) {
    std::vector<platform::InputEvent> heard;
    input.SetConsumedListener([&heard](const std::vector<platform::InputEvent>& events) {
        heard.insert(heard.end(), events.begin(), events.end());
    });
    EXPECT_TRUE(input.HasFocus());
    Feed(Key(SDL_KEYDOWN, SDLK_s));
    EXPECT_TRUE(backend.Handle(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), input, window, drawable));
    EXPECT_FALSE(backend.Handle(WindowEvent(SDL_WINDOWEVENT_MOVED), input, window, drawable));
    EXPECT_TRUE(input.HasFocus()) << "seen only at the snapshot";
    Frame();
    EXPECT_FALSE(input.HasFocus());
    EXPECT_TRUE(input.FocusLostThisFrame());
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].kind, platform::InputEvent::Kind::KeyDown);
    EXPECT_EQ(heard[0].key, "S");
    EXPECT_EQ(heard[1].kind, platform::InputEvent::Kind::FocusLost);
    Frame();
    EXPECT_FALSE(input.FocusLostThisFrame());
    EXPECT_EQ(heard.size(), 2u) << "a frame without input is not heard";
    Feed(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    Frame();
    EXPECT_TRUE(input.HasFocus());
}

// Game code sees no frame while the game is paused: a release (or a press)
// made behind the pause panel must reach it on the first frame it runs
// again, or a gun held when the game paused would wait for ever.
TEST_F(SdlInputBackendTest, APointerChangedWhilePausedIsAnEdgeOnTheFirstFrameBack) {
    struct Case {
        bool heldBefore;
        bool heldAfter;
        bool down;  // the edge the game sees on resuming
        bool up;
    };
    for (const Case& c : std::vector<Case>{{true, false, false, true},
                                           {false, true, true, false},
                                           {true, true, false, false},
                                           {false, false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.heldBefore) + " -> " + std::to_string(c.heldAfter));
        platform::Input fresh;
        auto frame = [&](bool paused) {
            engine.GetTime().SetPaused(paused);
            fresh.BeginFrame(engine);
        };
        if (c.heldBefore) {
            fresh.PointerDown({10, 10});
        }
        frame(false);
        frame(true);
        if (c.heldBefore != c.heldAfter) {
            if (c.heldAfter) {
                fresh.PointerDown({20, 20});
            } else {
                fresh.PointerUp();
            }
        }
        frame(true);
        frame(true);
        frame(false);
        EXPECT_EQ(fresh.GetMouseButtonDown(0), c.down);
        EXPECT_EQ(fresh.GetMouseButtonUp(0), c.up);
        EXPECT_EQ(fresh.TouchCount(), c.down || c.up || c.heldAfter ? 1 : 0);
        frame(false);
        EXPECT_FALSE(fresh.GetMouseButtonDown(0));
        EXPECT_FALSE(fresh.GetMouseButtonUp(0));
    }
    engine.GetTime().SetPaused(false);
}

// Held in the window, the mouse's movement is Look (drawable pixels, y up)
// whether its button is down or not, and a press lands in the middle of the
// screen however the cursor stood; let go again, it moves the pointer.
TEST_F(SdlInputBackendTest, AHeldInMouseLooksByItsMovementAndPressesInTheMiddle) {
    backend.SetHolding(true);
    SDL_Event motion = Mouse(SDL_MOUSEMOTION, 90, 5);
    motion.motion.xrel = 3;
    motion.motion.yrel = -2;
    Feed(motion);
    Feed(motion);
    Frame();
    EXPECT_EQ(input.LookDelta(), Vec2(12.0f, 8.0f));
    EXPECT_EQ(input.TouchCount(), 0);
    Feed(Mouse(SDL_MOUSEBUTTONDOWN, 95, 45));
    Frame();
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).position, Vec2(100.0f, 50.0f));
    EXPECT_EQ(input.GetTouch(0).kind, platform::PointerKind::Mouse);
    EXPECT_EQ(input.LookDelta(), Vec2(0.0f));
    Feed(motion);
    Frame();
    EXPECT_EQ(input.LookDelta(), Vec2(6.0f, 4.0f));
    EXPECT_EQ(input.GetTouch(0).phase, platform::TouchPhase::Stationary);
    backend.SetHolding(false);
    Feed(motion);
    Frame();
    EXPECT_EQ(input.LookDelta(), Vec2(0.0f));
    EXPECT_EQ(input.MousePosition(), Vec2(180.0f, 90.0f));
}

}  // namespace
