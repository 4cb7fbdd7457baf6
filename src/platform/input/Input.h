#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"

namespace platform {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// What moves the primary pointer: a finger on the screen, or a mouse with its
// button held. A mouse moves in whole counts and covers far more pixels for
// the same intent, so aiming may scale the two differently.
enum class PointerKind { Finger, Mouse };

struct Touch {
    int fingerId = 0;
    Vec2 position{0.0f};       // pixels from the bottom-left corner
    Vec2 deltaPosition{0.0f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Began;
    PointerKind kind = PointerKind::Finger;  // for the whole press
};

// The frame's input snapshot, taken at step 2 of every frame from what the
// backend (SDL events, or the script in sim) fed in since the last frame.
// The primary pointer is both the first touch and the left mouse button, so
// game code that reads either sees the same finger. Keys and the window's
// focus come in the same way, so everything the game consumes passes here.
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
    // Whether the window has the keyboard focus (a headless run has it until
    // a script says otherwise), and whether it lost it since the last frame.
    bool HasFocus() const { return _focused; }
    bool FocusLostThisFrame() const { return _focusLost; }

    // --- Feeding (backends and scripts), between frames ---
    // The kind holds until the pointer is up again.
    void PointerDown(Vec2 position, PointerKind kind = PointerKind::Finger);
    void PointerMove(Vec2 position);
    void PointerUp();
    void KeyDown(const std::string& key);
    void KeyUp(const std::string& key);
    void FocusChanged(bool focused);
    bool PointerIsDown() const { return _fedDown; }
    Vec2 FedPointerPosition() const { return _fedPosition; }
    PointerKind FedPointerKind() const { return _fedKind; }

private:
    struct Fed {
        enum Kind { Down, Move, Up, KeyPress, KeyRelease, FocusGained, FocusLost } kind;
        Vec2 position;
        std::string key;
        PointerKind pointer = PointerKind::Finger;
    };
    std::vector<Fed> _queue;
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
    bool _focusLost = false;
    // Whether the pointer was held in the last frame game code saw, kept
    // while the game is paused: a press or a release made behind the pause
    // panel reaches the game as an edge on the first frame it runs again,
    // so a gun held when the game paused never misses its release.
    bool _heldBeforePause = false;
    bool _wasPaused = false;
};

}  // namespace platform
