#include "platform/input/Input.h"

#include "platform/core/Engine.h"

namespace platform {

void Input::PointerDown(Vec2 position, PointerKind kind) {
    _queue.push_back({Fed::Down, position, {}, kind});
    if (!_fedDown) {
        _fedKind = kind;
    }
    _fedDown = true;
    _fedPosition = position;
}

void Input::PointerMove(Vec2 position) {
    _queue.push_back({Fed::Move, position, {}});
    _fedPosition = position;
}

void Input::PointerUp() {
    _queue.push_back({Fed::Up, _fedPosition, {}});
    _fedDown = false;
}

void Input::KeyDown(const std::string& key) {
    _queue.push_back({Fed::KeyPress, {}, key});
}
void Input::KeyUp(const std::string& key) {
    _queue.push_back({Fed::KeyRelease, {}, key});
}

void Input::FocusChanged(bool focused) {
    _queue.push_back({focused ? Fed::FocusGained : Fed::FocusLost, {}, {}});
}

void Input::BeginFrame(Engine& engine) {
    _focusLost = false;
    _pointerDownThisFrame = false;
    _pointerUpThisFrame = false;
    _keysDown.clear();
    _keysUp.clear();
    const bool wasHeld = _pointerHeld;
    // A touch that ended last frame is gone now.
    if (!_touches.empty() && _touches.front().phase == TouchPhase::Ended) {
        _touches.clear();
    }
    bool began = false;
    bool ended = false;
    for (const Fed& fed : _queue) {
        switch (fed.kind) {
            case Fed::Down:
                if (!_pointerHeld) {
                    began = true;
                    _pointerHeld = true;
                    _pointerKind = fed.pointer;
                    _lastFramePosition = fed.position;
                }
                _pointerPosition = fed.position;
                break;
            case Fed::Move:
                _pointerPosition = fed.position;
                break;
            case Fed::Up:
                if (_pointerHeld) {
                    ended = true;
                    _pointerHeld = false;
                }
                break;
            case Fed::KeyPress:
                if (_keysHeld.insert(fed.key).second) {
                    _keysDown.insert(fed.key);
                }
                break;
            case Fed::KeyRelease:
                if (_keysHeld.erase(fed.key) != 0) {
                    _keysUp.insert(fed.key);
                }
                break;
            case Fed::FocusGained:
                _focused = true;
                break;
            case Fed::FocusLost:
                _focusLost = _focusLost || _focused;
                _focused = false;
                break;
        }
    }
    _queue.clear();
    const bool paused = engine.GetTime().Paused();
    if (_wasPaused && !paused) {
        // Back from a pause: what changed behind the panel is this frame's edge.
        if (_heldBeforePause && !_pointerHeld && !began) {
            ended = true;
        } else if (!_heldBeforePause && _pointerHeld && !began) {
            began = true;
            _lastFramePosition = _pointerPosition;
        }
    }
    if (!paused) {
        _heldBeforePause = _pointerHeld;
    }
    _wasPaused = paused;
    _pointerDownThisFrame = began;
    _pointerUpThisFrame = ended;

    if (began || wasHeld || ended) {
        Touch touch;
        touch.position = _pointerPosition;
        touch.kind = _pointerKind;
        touch.deltaPosition = began ? Vec2(0.0f) : _pointerPosition - _lastFramePosition;
        if (ended) {
            touch.phase = TouchPhase::Ended;
        } else if (began) {
            touch.phase = TouchPhase::Began;
        } else {
            touch.phase = touch.deltaPosition == Vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        }
        _touches.assign(1, touch);
    }
    _lastFramePosition = _pointerPosition;
}

}  // namespace platform
