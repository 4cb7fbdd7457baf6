#include "platform/input/Input.h"

#include "platform/core/Engine.h"

namespace platform {

void Input::PointerDown(Vec2 position, PointerKind kind) {
    _queue.push_back({InputEvent::Kind::PointerDown, position, kind, {}});
    if (!_fedDown) {
        _fedKind = kind;
    }
    _fedDown = true;
    _fedPosition = position;
}

void Input::PointerMove(Vec2 position) {
    _queue.push_back({InputEvent::Kind::PointerMove, position, PointerKind::Finger, {}});
    _fedPosition = position;
}

void Input::PointerUp() {
    _queue.push_back({InputEvent::Kind::PointerUp, _fedPosition, PointerKind::Finger, {}});
    _fedDown = false;
}

void Input::KeyDown(const std::string& key) {
    _queue.push_back({InputEvent::Kind::KeyDown, Vec2(0.0f), PointerKind::Finger, key});
}
void Input::KeyUp(const std::string& key) {
    _queue.push_back({InputEvent::Kind::KeyUp, Vec2(0.0f), PointerKind::Finger, key});
}
void Input::WindowFocus(bool focused) {
    _queue.push_back({focused ? InputEvent::Kind::FocusGained : InputEvent::Kind::FocusLost,
                      Vec2(0.0f),
                      PointerKind::Finger,
                      {}});
}

void Input::Look(Vec2 delta) {
    _queue.push_back({InputEvent::Kind::Look, delta, PointerKind::Mouse, {}});
}

void Input::Feed(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::PointerDown:
            PointerDown(event.position, event.pointer);
            break;
        case InputEvent::Kind::PointerMove:
            PointerMove(event.position);
            break;
        case InputEvent::Kind::PointerUp:
            PointerUp();
            break;
        case InputEvent::Kind::KeyDown:
            KeyDown(event.key);
            break;
        case InputEvent::Kind::KeyUp:
            KeyUp(event.key);
            break;
        case InputEvent::Kind::FocusLost:
        case InputEvent::Kind::FocusGained:
            WindowFocus(event.kind == InputEvent::Kind::FocusGained);
            break;
        case InputEvent::Kind::Look:
            Look(event.position);
            break;
    }
}

void Input::BeginFrame(Engine& engine) {
    _pointerDownThisFrame = false;
    _pointerUpThisFrame = false;
    _keysDown.clear();
    _keysUp.clear();
    _focusLostThisFrame = false;
    _lookDelta = Vec2(0.0f);
    _holdRequested = false;
    if (_consumedListener && !_queue.empty()) {
        _consumedListener(_queue);
    }
    const bool wasHeld = _pointerHeld;
    // A touch that ended last frame is gone now.
    if (!_touches.empty() && _touches.front().phase == TouchPhase::Ended) {
        _touches.clear();
    }
    bool began = false;
    bool ended = false;
    for (const InputEvent& fed : _queue) {
        switch (fed.kind) {
            case InputEvent::Kind::PointerDown:
                if (!_pointerHeld) {
                    began = true;
                    _pointerHeld = true;
                    _pointerKind = fed.pointer;
                    _lastFramePosition = fed.position;
                }
                _pointerPosition = fed.position;
                break;
            case InputEvent::Kind::PointerMove:
                _pointerPosition = fed.position;
                break;
            case InputEvent::Kind::PointerUp:
                if (_pointerHeld) {
                    ended = true;
                    _pointerHeld = false;
                }
                break;
            case InputEvent::Kind::KeyDown:
                if (_keysHeld.insert(fed.key).second) {
                    _keysDown.insert(fed.key);
                }
                break;
            case InputEvent::Kind::KeyUp:
                if (_keysHeld.erase(fed.key) != 0) {
                    _keysUp.insert(fed.key);
                }
                break;
            case InputEvent::Kind::FocusLost:
                _focusLostThisFrame = _focusLostThisFrame || _focused;
                _focused = false;
                break;
            case InputEvent::Kind::FocusGained:
                _focused = true;
                break;
            case InputEvent::Kind::Look:
                _lookDelta += fed.position;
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
