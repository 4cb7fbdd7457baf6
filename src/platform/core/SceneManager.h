#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;
class Scene;

// Scenes are loaded by number. A load asked for during a frame takes effect at
// the end of that frame: the old scene is destroyed with every object in it,
// then the new one is built. The builder fills a fresh scene (the data loader
// reads assets/scenes/<name>.json). A build that fails at the end of a frame
// (a DataError) is logged with the file, place and problem and leaves an
// empty scene; the frame then finishes as any other.
class SceneManager {
public:
    using Builder = std::function<void(Scene& scene)>;

    explicit SceneManager(Engine& engine);
    ~SceneManager();

    void RegisterScene(int buildIndex, std::string name, Builder builder);
    // Runs after the scene's own builder at every load of that scene, before
    // anything of it has had its first frame (tools a run adds to a scene).
    void AddToScene(int buildIndex, Builder extra);
    bool HasScene(int buildIndex) const;
    int SceneCount() const { return static_cast<int>(_scenes.size()); }

    // Deferred to the end of the frame (step 8). An unknown number is logged and ignored.
    void LoadScene(int buildIndex);
    bool LoadPending() const { return _pending >= 0; }

    // Replaces the scene now (start-up, tests). Unknown numbers give an empty
    // scene; a failed build throws its DataError to the caller.
    void LoadSceneNow(int buildIndex);

    Scene& Active() { return *_active; }
    bool HasActive() const { return _active != nullptr; }

    // End-of-frame step.
    void ApplyPendingLoad();

private:
    struct Entry {
        int buildIndex;
        std::string name;
        Builder builder;
    };
    struct Extra {
        int buildIndex;
        Builder builder;
    };
    const Entry* FindEntry(int buildIndex) const;

    Engine& _engine;
    std::vector<Entry> _scenes;
    std::vector<Extra> _extras;
    std::unique_ptr<Scene> _active;
    int _pending = -1;
};

}  // namespace platform
