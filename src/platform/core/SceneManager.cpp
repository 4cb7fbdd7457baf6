/*
 * Holds the builders of the known scenes and the one active scene, and swaps that scene on
 * request. LoadScene only notes the wanted index; ApplyPendingLoad carries it out later, so code
 * in the running scene can ask for a change without being destroyed in the middle of its call.
 * LoadSceneNow does the swap at once and lets a DataError from a builder through to its caller.
 */
#include "platform/core/SceneManager.h"

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/trace/Trace.h"

namespace platform {

SceneManager::SceneManager(Engine& engine) : _engine(engine) {}

SceneManager::~SceneManager() = default;

void SceneManager::RegisterScene(int buildIndex, std::string name, Builder builder) {
    _scenes.push_back(Entry{buildIndex, std::move(name), std::move(builder)});
}

const SceneManager::Entry* SceneManager::FindEntry(int buildIndex) const {
    // If an index was registered twice, the first entry wins.
    for (const auto& entry : _scenes) {
        if (entry.buildIndex == buildIndex) {
            return &entry;
        }
    }
    return nullptr;
}

bool SceneManager::HasScene(int buildIndex) const {
    return FindEntry(buildIndex) != nullptr;
}

void SceneManager::LoadScene(int buildIndex) {
    if (!HasScene(buildIndex)) {
        _engine.GetLog().Error("Scene " + std::to_string(buildIndex) + " is not in the build");
        return;
    }
    // A second request before the load is applied replaces the first.
    _pending = buildIndex;
}

void SceneManager::AddToScene(int buildIndex, Builder extra) {
    // Takes effect at the next load of that scene and at each one after it; the active scene is
    // not changed.
    _extras.push_back(Extra{buildIndex, std::move(extra)});
}

void SceneManager::ApplyPendingLoad() {
    if (_pending < 0) {
        return;
    }
    const int index = _pending;
    // Cleared before loading, so a LoadScene call made while the new scene is built stays pending
    // for the next round.
    _pending = -1;
    try {
        LoadSceneNow(index);
    } catch (const DataError& e) {
        // Mid-game a broken scene file must not take the frame down with it:
        // what was built of it goes, and the game goes on in an empty scene.
        _engine.GetLog().Error("Scene " + std::to_string(index) + " could not be built: " + e.what());
        _engine.ReportDataError(e.what());
        const Entry* entry = FindEntry(index);
        _engine.NotifySceneUnloading(*_active);
        // The old scene goes before the new one is constructed, so its OnDestroy hooks do not
        // overlap with the new scene.
        _active.reset();
        _active = std::make_unique<Scene>(_engine, index, entry != nullptr ? entry->name : "Untitled");
        _engine.NotifySceneLoaded(*_active);
    }
}

void SceneManager::LoadSceneNow(int buildIndex) {
    if (_active) {
        _engine.NotifySceneUnloading(*_active);
        _active.reset();
    }
    const Entry* entry = FindEntry(buildIndex);
    _active = std::make_unique<Scene>(_engine, buildIndex, entry != nullptr ? entry->name : "Untitled");
    _engine.GetTrace().Emit("scene", {{"load", buildIndex}});
    if (entry != nullptr && entry->builder) {
        entry->builder(*_active);
    }
    // Extras run after the scene's own builder, in the order they were added, and can rely on its
    // objects.
    for (const Extra& extra : _extras) {
        if (extra.buildIndex == buildIndex) {
            extra.builder(*_active);
        }
    }
    _engine.NotifySceneLoaded(*_active);
}

}  // namespace platform
