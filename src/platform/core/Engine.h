#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/ComponentOverrides.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/trace/Trace.h"

namespace platform {

class PrefsStore;
class Scene;

// The engine context: game time, the local clock, the random source, the
// log, the trace, the prefs store, the screen, the scenes and the systems,
// handed to every scene (no globals, so a test builds its own with an
// in-memory store and a captured log). Frame() runs one frame in the fixed
// order the game relies on.
class Engine {
public:
    explicit Engine(std::uint64_t seed = 1);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;
    ~Engine();

    Time& GetTime() { return _time; }
    const Time& GetTime() const { return _time; }
    // A fixed moment until the program says otherwise, so a test or a
    // headless run never depends on the day it runs.
    const Clock& GetClock() const { return _clock; }
    void SetClock(const Clock& clock) { _clock = clock; }
    Random& GetRandom() { return _random; }
    Log& GetLog() { return _log; }
    Trace& GetTrace() { return _trace; }
    PrefsStore& GetPrefs() { return *_prefs; }
    // Sets are traced from here on.
    void SetPrefs(std::unique_ptr<PrefsStore> prefs);
    ComponentOverrides& Overrides() { return _overrides; }
    SceneManager& Scenes() { return _scenes; }
    Scene& ActiveScene() { return _scenes.Active(); }

    // In pixels; the window's size, or --screen in sim.
    Vec2 ScreenSize() const { return _screenSize; }
    void SetScreenSize(Vec2 size) { _screenSize = size; }

    template <class T>
    T* AddSystem(std::unique_ptr<T> system) {
        T* raw = system.get();
        InsertSystem(std::move(system));
        return raw;
    }
    template <class T>
    T* GetSystem() const {
        for (const auto& system : _systems) {
            if (auto* typed = dynamic_cast<T*>(system.get())) {
                return typed;
            }
        }
        return nullptr;
    }

    // One frame of `rawStep` seconds (before the time scale).
    void Frame(double rawStep);

    // Pausing and resuming take effect at the start of the next frame, so
    // the frame that asks runs to its end like any other and a paused level
    // goes on exactly where it stood. A change is traced as
    // {"k":"pause","paused":true}.
    void RequestPause(bool paused) { _pauseRequest = paused; }
    bool PauseRequested() const { return _pauseRequest; }
    bool Paused() const { return _time.Paused(); }

    // The game asks the program to end after this frame.
    void RequestQuit() { _quitRequested = true; }
    bool QuitRequested() const { return _quitRequested; }

    // What the game asks of the window: a windowed run applies it after
    // each frame, a headless one only keeps it.
    struct DisplayMode {
        bool fullscreen = false;
        bool vsync = true;
        bool operator==(const DisplayMode&) const = default;
    };
    const DisplayMode& Display() const { return _display; }
    void SetDisplay(const DisplayMode& mode) { _display = mode; }

    // What the machine has, as the program found it at start; the game
    // words its prompts and offers its settings by it. A headless run has
    // both (the game as it is on a phone), so its trace never depends on
    // the machine that runs it.
    struct Devices {
        bool touchScreen = true;
        bool rumble = true;
        bool operator==(const Devices&) const = default;
    };
    const Devices& GetDevices() const { return _devices; }
    void SetDevices(const Devices& devices) { _devices = devices; }

    // Bad data met mid-run (a scene or a template that failed to build, a
    // DataError out of a hook): logged where it happened, and the first one
    // kept here, for the program to stop on once the frame is over.
    void ReportDataError(const std::string& what) {
        if (!_dataFailure) {
            _dataFailure = what;
        }
    }
    const std::optional<std::string>& DataFailure() const { return _dataFailure; }

    // Called by the scene manager.
    void NotifySceneUnloading(Scene& scene);
    void NotifySceneLoaded(Scene& scene);

private:
    void InsertSystem(std::unique_ptr<EngineSystem> system);

    Time _time;
    Clock _clock = Clock::Fixed(Clock::DefaultMoment());
    Random _random;
    Trace _trace;
    Log _log;
    std::unique_ptr<PrefsStore> _prefs;
    ComponentOverrides _overrides;
    Vec2 _screenSize{1280.0f, 720.0f};
    std::optional<std::string> _dataFailure;
    bool _pauseRequest = false;
    bool _quitRequested = false;
    DisplayMode _display;
    Devices _devices;
    std::vector<std::unique_ptr<EngineSystem>> _systems;
    SceneManager _scenes;  // last: its scene is destroyed before the services it uses
};

}  // namespace platform
