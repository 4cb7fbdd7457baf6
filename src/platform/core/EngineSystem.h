#pragma once

namespace platform {

class Engine;
class Scene;

// A platform service that takes part in the frame (input, physics,
// navigation, audio, the renderer). Systems run in ascending Order() within
// each step they join.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual int Order() const { return 0; }

    // Step 2: before any Start or Update of the frame.
    virtual void BeginFrame(Engine& engine) { (void)engine; }
    // Step 7: after LateUpdate; dt is the frame time.
    virtual void PhysicsStep(Engine& engine, float dt) {
        (void)engine;
        (void)dt;
    }
    // Step 9: after destructions and any scene change.
    virtual void EndFrame(Engine& engine) { (void)engine; }

    // The game was paused or resumed, at the start of the frame that is the
    // first one paused (or running again).
    virtual void PauseChanged(Engine& engine, bool paused) {
        (void)engine;
        (void)paused;
    }

    // Around a scene change: the old scene still exists in SceneUnloading,
    // the new one has been built (Awake done) in SceneLoaded.
    virtual void SceneUnloading(Scene& scene) { (void)scene; }
    virtual void SceneLoaded(Scene& scene) { (void)scene; }
};

}  // namespace platform
