#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What moves the primary pointer: a finger on the screen, or a mouse with its
// button held. A mouse moves in whole counts and covers far more pixels for
// the same intent, so aiming may scale the two differently, and a mouse's
// view follows desktop habit (move up, look up) where a finger drags the
// picture.
enum class PointerKind { Finger, Mouse };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // pixels from the bottom-left corner
    Vec2 deltaPosition{0.0f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    PointerKind kind = PointerKind::Finger;  // for the whole press
};

// One thing fed to Input between frames, as it was fed: what a recording of
// a session keeps, and what its replay feeds again.
struct InputEvent {
    enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp, FocusLost, FocusGained, Look };
    Kind kind = Kind::PointerMove;
    Vec2 position{0.0f};                        // pointer events; Look: the movement
    PointerKind pointer = PointerKind::Finger;  // PointerDown
    std::string key;                            // KeyDown, KeyUp
};

// The frame's input snapshot, taken at step 2 of every frame from what the
// backend (SDL events, or the script in sim) fed in since the last frame.
// The primary pointer is both the first touch and the left mouse button, so
// game code that reads either sees the same finger.
class Input : public EngineSystem {
public:
    int Order() const override { return 0; }
    void BeginFrame(Engine& engine) override;

    // --- Reading (game code) ---
    int TouchCount() const { return static_cast<int>(_touches.size()); }
    const Touch& GetTouch(int index) const { return _touches.at(static_cast<size_t>(index)); }
    // Button 0 is the primary pointer; others are never pressed here.
    bool GetMouseButton(int button) const { return button == 0 && _pointerHeld; }
    bool GetMouseButtonDown(int button) const { return button == 0 && _pointerDownThisFrame; }
    bool GetMouseButtonUp(int button) const { return button == 0 && _pointerUpThisFrame; }
    Vec2 MousePosition() const { return _pointerPosition; }
    // Key names as SDL spells them ("S", "Space", "Left Shift", "F11").
    bool GetKey(const std::string& key) const { return _keysHeld.count(key) != 0; }
    bool GetKeyDown(const std::string& key) const { return _keysDown.count(key) != 0; }
    bool GetKeyUp(const std::string& key) const { return _keysUp.count(key) != 0; }
    const std::set<std::string>& KeysDownThisFrame() const { return _keysDown; }
    // Whether the window has the keyboard and mouse (always, headless), and
    // whether it lost them since the last frame.
    bool HasFocus() const { return _focused; }
    bool FocusLostThisFrame() const { return _focusLostThisFrame; }
    // Mouse movement made while the pointer is held in the window (no
    // cursor, no position, button or not), summed over the frame, in pixels
    // with y up.
    Vec2 LookDelta() const { return _lookDelta; }

    // --- Asking the window (game code, each frame) ---
    // Hold the pointer in the window this frame: a windowed run hides the
    // cursor and feeds mouse movement as Look. Asked afresh every frame, so
    // a frame nobody asks gives the pointer back.
    void RequestPointerHold() { _holdRequested = true; }
    bool PointerHoldRequested() const { return _holdRequested; }

    // --- Feeding (backends and scripts), between frames ---
    // The kind holds until the pointer is up again.
    void PointerDown(Vec2 position, PointerKind kind = PointerKind::Finger);
    void PointerMove(Vec2 position);
    void PointerUp();
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    void WindowFocus(bool focused);
    // Movement of a held-in mouse (see LookDelta).
    void Look(Vec2 delta);
    // Any of the above, as an event.
    void Feed(const InputEvent& event);
    // Hears, at each frame's snapshot, every event that the snapshot took in,
    // in the order fed (none on a frame without input): what a recording of
    // the session writes.
    using ConsumedListener = std::function<void(const std::vector<InputEvent>&)>;
    void SetConsumedListener(ConsumedListener listener) { _consumedListener = std::move(listener); }
    bool PointerIsDown() const { return _fedDown; }
    Vec2 FedPointerPosition() const { return _fedPosition; }
    PointerKind FedPointerKind() const { return _fedKind; }

private:
    std::vector<InputEvent> _queue;
    ConsumedListener _consumedListener;
    bool _fedDown = false;
    Vec2 _fedPosition{0.0f};
    PointerKind _fedKind = PointerKind::Finger;

    std::vector<Touch> _touches;
    bool _pointerHeld = false;
    bool _pointerDownThisFrame = false;
    bool _pointerUpThisFrame = false;
    Vec2 _pointerPosition{0.0f};
    PointerKind _pointerKind = PointerKind::Finger;
    Vec2 _lastFramePosition{0.0f};
    std::set<std::string> _keysHeld;
    std::set<std::string> _keysDown;
    std::set<std::string> _keysUp;
    bool _focused = true;
    bool _focusLostThisFrame = false;
    Vec2 _lookDelta{0.0f};
    bool _holdRequested = false;
    // Whether the pointer was held in the last frame game code saw, kept
    // while the game is paused: a press or a release made behind the pause
    // panel reaches the game as an edge on the first frame it runs again,
    // so a gun held when the game paused never misses its release.
    bool _heldBeforePause = false;
    bool _wasPaused = false;
};

}  // namespace platform
