#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Collider;
class Engine;
class PhysicsWorld;
class Scene;

// Physics for the active scene, on Bullet. Each frame's PhysicsStep runs
// whole fixed steps of 1/60 s (at most kMaxSubSteps; a longer frame loses
// the rest rather than falling further behind):
//   1. colliders without a body and kinematic bodies take their objects' world poses;
//   2. the world steps;
//   3. dynamic bodies write their poses back to their objects' transforms;
//   4. trigger overlaps that began in this frame call OnTriggerEnter(other) on
//      every enabled component of both objects (and of the body's object, for
//      a collider on a child of a body), once per overlap, in the order of the
//      colliders' registration.
// Navigation runs before it (its Order is lower), so agents have moved the
// contestants by the time their bodies follow. The world is emptied when a
// scene unloads.
class PhysicsSystem : public EngineSystem {
public:
    static constexpr int kOrder = 20;
    static constexpr float kFixedStep = 1.0f / 60.0f;
    static constexpr int kMaxSubSteps = 8;

    PhysicsSystem();
    ~PhysicsSystem() override;

    // The system of this engine; null if none was added.
    static PhysicsSystem* Of(Engine& engine);

    int Order() const override { return kOrder; }
    void PhysicsStep(Engine& engine, float dt) override;
    void SceneUnloading(Scene& scene) override;
    void SceneLoaded(Scene& scene) override;

    Vec3 Gravity() const;
    void SetGravity(const Vec3& gravity);

    // Whether colliders on two layers meet (contacts and trigger overlaps);
    // every pair of layers does until told otherwise, and the setting outlives
    // scene changes. A body's colliders go by the layer of the body's object.
    // Rays and overlap queries go by their own layer masks.
    bool LayersMeet(int a, int b) const;
    void SetLayersMeet(int a, int b, bool meet);
    // Applies a physics settings file, {"format": 1, "layersThatNeverMeet":
    // [[a, b], ...]}; a malformed one is refused with a DataError naming the
    // place, and changes nothing.
    void LoadSettings(const std::filesystem::path& file);
    // Fixed steps the last PhysicsStep ran.
    int LastSubSteps() const { return _lastSubSteps; }

    bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance, std::uint32_t layerMask);
    std::vector<Collider*> OverlapSphere(Engine& engine, const Vec3& center, float radius,
                                         std::uint32_t layerMask);
    // Queries take the objects' poses at the first query of each frame; this
    // takes them again now (after moving things and querying in one frame).
    void SyncTransforms(Engine& engine);

    // What the world holds now (after the last step or query): for tests and tools.
    struct Counts {
        int objects = 0;  // bodies, and colliders of their own (triggers included)
        // What Bullet holds for them: a rag-doll figure's kinematic limbs
        // count once, as one object (see PhysicsWorld).
        int simulated = 0;
        int constraints = 0;  // joints being solved
        // Pairs of objects whose boxes overlap and that may meet: what
        // Bullet keeps a contact cache for.
        int pairs = 0;
    };
    Counts WorldCounts() const;

    // The world this folder's components register with.
    PhysicsWorld& World() { return *_world; }

    // Whether rays and overlaps see trigger colliders. Off: a shot passes
    // through finish volumes and other triggers.
    bool queriesHitTriggers = false;

private:
    void PrepareQueries(Engine& engine, bool force);

    std::unique_ptr<PhysicsWorld> _world;
    double _accumulator = 0.0;
    int _lastSubSteps = 0;
    // Components that woke before the system was added join on first use.
    bool _needsAdoption = true;
};

}  // namespace platform
