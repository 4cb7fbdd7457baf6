#pragma once

#include <SDL_events.h>

#include "platform/core/Math.h"

namespace platform {

class Input;

// Feeds a window's SDL events to the engine's Input: the left mouse button and
// the first finger on a touch screen are both the primary pointer, keys go in
// under SDL's names. Positions are window pixels turned into the game's
// pixels from the bottom-left corner of the drawable area.
class SdlInputBackend {
public:
    // True when the event was input (pointer, key or the window's focus) and
    // was fed.
    bool Handle(const SDL_Event& event, Input& input, Vec2 windowSize, Vec2 drawableSize);

private:
    Vec2 FromWindow(float x, float y, Vec2 windowSize, Vec2 drawableSize) const;

    // The finger that owns the pointer, while one does (-1: none). A second
    // finger never moves the pointer, so a two-finger touch cannot jump the aim.
    SDL_FingerID _finger = -1;
    bool _fingerActive = false;
};

}  // namespace platform
