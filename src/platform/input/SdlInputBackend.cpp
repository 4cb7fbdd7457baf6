#include "platform/input/SdlInputBackend.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>
#include <SDL_touch.h>
#include <SDL_video.h>

#include "platform/input/Input.h"

namespace platform {

Vec2 SdlInputBackend::FromWindow(float x, float y, Vec2 windowSize, Vec2 drawableSize) const {
    // High-density screens draw more pixels than the window has points.
    const float sx = windowSize.x > 0.0f ? drawableSize.x / windowSize.x : 1.0f;
    const float sy = windowSize.y > 0.0f ? drawableSize.y / windowSize.y : 1.0f;
    return Vec2(x * sx, drawableSize.y - y * sy);
}

bool SdlInputBackend::TouchScreenPresent() {
    for (int i = 0; i < SDL_GetNumTouchDevices(); ++i) {
        if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) {
            return true;
        }
    }
    return false;
}

bool SdlInputBackend::SetHold(SDL_Window* window, bool hold) {
    if (hold == _holding) {
        return true;
    }
    if (SDL_SetRelativeMouseMode(hold ? SDL_TRUE : SDL_FALSE) != 0) {
        _holding = false;
        return !hold;
    }
    _holding = hold;
    if (!hold && window != nullptr) {
        // Back where the player looks for it: the middle of the window.
        int w = 0;
        int h = 0;
        SDL_GetWindowSize(window, &w, &h);
        SDL_WarpMouseInWindow(window, w / 2, h / 2);
    }
    return true;
}

bool SdlInputBackend::Handle(const SDL_Event& event, Input& input, Vec2 windowSize, Vec2 drawableSize) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A touch screen also sends mouse events for its fingers; the
            // finger events below already carry them.
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) {
                return false;
            }
            // While the button is held the cursor is kept inside the window, so
            // a drag never leaves it mid-aim; pushed against a side it rests
            // in that side's edge zone, which goes on turning the view.
            if (SDL_Window* window = SDL_GetWindowFromID(event.button.windowID);
                window != nullptr && !_holding) {
                SDL_SetWindowMouseGrab(window, event.type == SDL_MOUSEBUTTONDOWN ? SDL_TRUE : SDL_FALSE);
            }
            if (event.type == SDL_MOUSEBUTTONDOWN && _holding) {
                input.PointerDown(glm::floor(drawableSize * 0.5f), PointerKind::Mouse);
            } else if (event.type == SDL_MOUSEBUTTONDOWN) {
                input.PointerDown(FromWindow(static_cast<float>(event.button.x),
                                             static_cast<float>(event.button.y), windowSize, drawableSize),
                                  PointerKind::Mouse);
            } else {
                input.PointerUp();
            }
            return true;
        case SDL_MOUSEMOTION:
            if (event.motion.which == SDL_TOUCH_MOUSEID || _fingerActive) {
                return false;
            }
            if (_holding) {
                const float sx = windowSize.x > 0.0f ? drawableSize.x / windowSize.x : 1.0f;
                const float sy = windowSize.y > 0.0f ? drawableSize.y / windowSize.y : 1.0f;
                if (event.motion.xrel == 0 && event.motion.yrel == 0) {
                    return false;
                }
                input.Look(Vec2(static_cast<float>(event.motion.xrel) * sx,
                                -static_cast<float>(event.motion.yrel) * sy));
                return true;
            }
            input.PointerMove(FromWindow(static_cast<float>(event.motion.x),
                                         static_cast<float>(event.motion.y), windowSize, drawableSize));
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& finger = event.tfinger;
            // Finger positions are fractions of the window.
            const Vec2 at(finger.x * drawableSize.x, (1.0f - finger.y) * drawableSize.y);
            if (event.type == SDL_FINGERDOWN) {
                if (_fingerActive) {
                    return false;
                }
                _fingerActive = true;
                _finger = finger.fingerId;
                input.PointerDown(at);
                return true;
            }
            if (!_fingerActive || finger.fingerId != _finger) {
                return false;
            }
            if (event.type == SDL_FINGERMOTION) {
                input.PointerMove(at);
            } else {
                input.PointerMove(at);
                input.PointerUp();
                _fingerActive = false;
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            if (event.key.repeat != 0) {
                return true;
            }
            const char* name = SDL_GetKeyName(event.key.keysym.sym);
            if (name == nullptr || *name == '\0') {
                return false;
            }
            if (event.type == SDL_KEYDOWN) {
                input.KeyDown(name);
            } else {
                input.KeyUp(name);
            }
            return true;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST ||
                event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                input.WindowFocus(event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                return true;
            }
            return false;
        default:
            return false;
    }
}

}  // namespace platform
