#pragma once

#include <SDL_events.h>

#include "platform/core/Math.h"

namespace platform {

class Input;

// Feeds a window's SDL events to the engine's Input: the left mouse button and
// the first finger on a touch screen are both the primary pointer, keys go in
// under SDL's names. Positions are window pixels turned into the game's
// pixels from the bottom-left corner of the drawable area.
//
// While the pointer is held in (SetHold), the cursor is hidden and SDL
// reports the mouse's movement rather than its place: that movement goes in
// as Look, and the button goes down at the middle of the drawable area, so
// a press never lands on a widget at the edge and never rests in an edge
// zone. Fingers are never held in.
class SdlInputBackend {
public:
    // Holds the mouse in `window` or lets it go; false when the system
    // cannot (the pointer then stays free). Only a change reaches SDL.
    bool SetHold(SDL_Window* window, bool hold);
    bool Holding() const { return _holding; }
    // What SetHold records, without asking SDL: for a caller that holds
    // the pointer by other means, and for tests.
    void SetHolding(bool holding) { _holding = holding; }
    // Whether the system has a touch screen (SDL's video started).
    static bool TouchScreenPresent();

    // True when the event was input (pointer, key or the window's focus) and
    // was fed.
    bool Handle(const SDL_Event& event, Input& input, Vec2 windowSize, Vec2 drawableSize);

private:
    Vec2 FromWindow(float x, float y, Vec2 windowSize, Vec2 drawableSize) const;

    // The finger that owns the pointer, while one does (-1: none). A second
    // finger never moves the pointer, so a two-finger touch cannot jump the aim.
    SDL_FingerID _finger = -1;
    bool _fingerActive = false;
    bool _holding = false;
};

}  // namespace platform
