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

void Engine::Frame(double rawStep) {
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
    for (auto& system : _systems) {
        system->BeginFrame(*this);
    }
    Scene& scene = _scenes.Active();
    scene.RunStarts();
    scene.RunUpdates();
    // Routines wait in game time and the world only moves with it.
    if (!_time.Paused()) {
        scene.Routines().ResumeDue();
    }
    scene.RunLateUpdates();
    if (!_time.Paused()) {
        for (auto& system : _systems) {
            system->PhysicsStep(*this, _time.DeltaTime());
        }
    }
    _scenes.Active().RunDestructions();
    if (_scenes.LoadPending()) {
        _scenes.ApplyPendingLoad();
        // A duplicate manager that removed itself in Awake goes before its first frame.
        _scenes.Active().RunDestructions();
    }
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
