#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/input/Input.h"

namespace app {

// A script that cannot be read, or an event that cannot be carried out (an
// unknown widget or object): the run stops with exit status 2.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct ScriptEvent {
    enum class Op { Tap, Press, Move, Release, Key, Aim, Focus };
    Op op = Op::Press;
    double time = -1.0;          // "t": game time in seconds, or
    std::int64_t frame = -1;     // "f": frame number (the first frame is 1)
    platform::Vec2 point{0.5f};  // press, move: fractions of the screen from the bottom-left
    std::string name;            // tap: widget; key: key name; aim: object
    std::string part;            // aim: a path below the object ("Hips/Spine/Head"), or empty
    bool down = true;            // key
    bool focused = true;         // focus: the window gained (true) or lost the focus
    // Pointer ops: a finger (the default) or a mouse, which moves by whole
    // pixels. A release without one lifts whatever is down.
    std::optional<platform::PointerKind> device;
    int line = 0;  // for messages
};

// What the script needs from the game side, given by the runtime.
struct ScriptHooks {
    // Screen point (pixels) of the centre of the named active widget.
    std::function<std::optional<platform::Vec2>(platform::Engine&, const std::string& widget)> widgetCentre;
    enum class AimState { Turning, OnTarget, NoSuchObject, NoSuchPart, NoAimControl };
    struct AimResult {
        AimState state = AimState::Turning;
        bool press = false;                       // put the pointer down at pointerTo
        std::optional<platform::Vec2> pointerTo;  // screen pixels
    };
    // One frame of aiming at the event's object: where the pointer goes next,
    // a bounded step toward it; the player feeds it.
    std::function<AimResult(platform::Engine&, const ScriptEvent& aim)> aimStep;
};

// Plays timed input into the engine's Input, before the frame's snapshot.
// Events run in time order; an aim holds later events back until the view is
// on its target (the finger stays down, so a later release fires).
class ScriptPlayer : public platform::EngineSystem {
public:
    // What a script may hold: far more than hours of play need, and a bound
    // on what a file (or a device that never ends) can make the run read.
    static constexpr size_t kMaxBytes = size_t{4} * 1024 * 1024;
    static constexpr int kMaxLines = 100'000;

    // Throws ScriptError naming the file, the line and the problem.
    static std::vector<ScriptEvent> Load(const std::filesystem::path& file);
    static std::vector<ScriptEvent> Parse(const std::string& text, const std::string& fileName);

    ScriptPlayer(std::vector<ScriptEvent> events, ScriptHooks hooks, std::string fileName);

    int Order() const override { return -10; }
    void BeginFrame(platform::Engine& engine) override;
    bool Finished() const { return _next >= _events.size() && !_aiming && !_releaseNext; }
    // Nothing more can happen until game time moves on: the script is done,
    // or its next event waits for a later game time, or for an aim (the
    // view does not turn while the game is paused).
    bool WaitsForGameTime(const platform::Engine& engine) const;

    enum class PointerAction { Down, Move, Up };
    // Where a scripted mouse's events go (screen pixels, whole ones): by
    // default straight into Input; a window hands them to its own event
    // queue, so they take the path a real mouse's do. The feed must have
    // reached Input when it returns.
    using MouseFeed = std::function<void(PointerAction, platform::Vec2)>;
    void SetMouseFeed(MouseFeed feed) { _mouseFeed = std::move(feed); }

private:
    void Feed(platform::Engine& engine, PointerAction action, platform::Vec2 point,
              platform::PointerKind kind);
    bool Due(const ScriptEvent& event, const platform::Engine& engine) const;
    void Apply(const ScriptEvent& event, platform::Engine& engine);
    [[noreturn]] void Fail(const ScriptEvent& event, const std::string& problem) const;

    std::vector<ScriptEvent> _events;
    ScriptHooks _hooks;
    std::string _fileName;
    size_t _next = 0;
    bool _releaseNext = false;  // a tap lifts its finger one frame after the press
    platform::PointerKind _tapDevice = platform::PointerKind::Finger;
    std::optional<ScriptEvent> _aiming;
    double _aimStarted = 0.0;
    MouseFeed _mouseFeed;
};

}  // namespace app
