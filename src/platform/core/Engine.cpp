#include "platform/core/Engine.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/prefs/MemoryPrefsStore.h"

namespace platform {

Engine::Engine(std::uint64_t seed) : _random(seed), _log(&_trace), _scenes(*this) {
    SetPrefs(std::make_unique<MemoryPrefsStore>());
    _scenes.LoadSceneNow(-1);
}

Engine::~Engine() = default;

void Engine::SetPrefs(std::unique_ptr<PrefsStore> prefs) {
    _prefs = std::move(prefs);
    _prefs->SetObserverCallback([this](const PrefEntry& entry) {
        TraceEvent event{{"key", entry.key}, {"type", PrefTypeName(entry.Type())}};
        std::visit([&event](const auto& value) { event["value"] = value; }, entry.value);
        _trace.Emit("prefs", event);
    });
}

void Engine::InsertSystem(std::unique_ptr<EngineSystem> system) {
    _systems.push_back(std::move(system));
    std::stable_sort(_systems.begin(), _systems.end(),
                     [](const auto& a, const auto& b) { return a->Order() < b->Order(); });
}

// One frame, in the numbered order that docs/conventions.md lists and the
// comments elsewhere cite ("step 5 of the frame"); tests and tools rely on it.
void Engine::Frame(double rawStep) {
    // 1. Time: a pause or resume asked for takes effect first, then the frame
    //    time (raw step x time scale) and the game time advance.
    if (_pauseRequest != _time.Paused()) {
        _time.SetPaused(_pauseRequest);
        // Stamped with the first frame that is paused (or running again).
        _trace.SetClock(_time.FrameCount() + 1, _time.GameTime());
        _trace.Emit("pause", TraceEvent{{"paused", _pauseRequest}});
        for (auto& system : _systems) {
            system->PauseChanged(*this, _pauseRequest);
        }
    }
    _time.BeginFrame(rawStep);
    _trace.SetClock(_time.FrameCount(), _time.GameTime());
    // 2. Input: the systems' BeginFrame (the input snapshot and the ads and
    //    platform events that fell due, then the screens' pointer).
    for (auto& system : _systems) {
        system->BeginFrame(*this);
    }
    Scene& scene = _scenes.Active();
    // 3. Start of every component that has not started yet.
    scene.RunStarts();
    // 4. Update (the tweens' runner comes after every ordinary Update).
    scene.RunUpdates();
    // 5. Delayed routines whose wait ran out, in the order they began waiting.
    //    Routines wait in game time and the world only moves with it.
    if (!_time.Paused()) {
        scene.Routines().ResumeDue();
    }
    // 6. LateUpdate.
    scene.RunLateUpdates();
    // 7. Physics: agents and kinematic bodies move, the world steps, trigger
    //    contacts are dispatched.
    if (!_time.Paused()) {
        for (auto& system : _systems) {
            system->PhysicsStep(*this, _time.DeltaTime());
        }
    }
    // 8. End of frame: pending destructions, then a requested scene load.
    _scenes.Active().RunDestructions();
    if (_scenes.LoadPending()) {
        _scenes.ApplyPendingLoad();
        // A duplicate manager that removed itself in Awake goes before its first frame.
        _scenes.Active().RunDestructions();
    }
    // 9. The systems' EndFrame, and the trace is flushed. A window draws the
    //    frame after this returns.
    for (auto& system : _systems) {
        system->EndFrame(*this);
    }
    _trace.Flush();
}

void Engine::NotifySceneUnloading(Scene& scene) {
    for (auto& system : _systems) {
        system->SceneUnloading(scene);
    }
}

void Engine::NotifySceneLoaded(Scene& scene) {
    for (auto& system : _systems) {
        system->SceneLoaded(scene);
    }
}

}  // namespace platform
