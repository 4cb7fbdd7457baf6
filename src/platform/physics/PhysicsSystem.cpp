#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {

PhysicsSystem::PhysicsSystem() : _world(std::make_unique<PhysicsWorld>()) {}

PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem* PhysicsSystem::Of(Engine& engine) {
    return engine.GetSystem<PhysicsSystem>();
}

void PhysicsSystem::PhysicsStep(Engine& engine, float dt) {
    if (_needsAdoption) {
        _needsAdoption = false;
        _world->AdoptScene(engine.ActiveScene());
    }
    constexpr double step = kFixedStep;
    // A frame a hair shorter than the step (float rounding of 1/60) still steps.
    constexpr double tolerance = step * 1e-3;
    _accumulator += std::max(0.0f, dt);
    int steps = static_cast<int>(std::floor((_accumulator + tolerance) / step));
    if (steps >= kMaxSubSteps) {
        steps = kMaxSubSteps;
        _accumulator = 0.0;
    } else {
        _accumulator = std::max(0.0, _accumulator - steps * step);
    }
    _lastSubSteps = steps;
    if (steps == 0) {
        return;
    }
    _world->BeginFrame();
    for (int i = 0; i < steps; ++i) {
        _world->Step(kFixedStep);
    }
    _world->EndFrame();
    _world->DispatchTriggers();
}

void PhysicsSystem::SceneUnloading(Scene& scene) {
    (void)scene;
    _world->Clear();
    _accumulator = 0.0;
}

void PhysicsSystem::SceneLoaded(Scene& scene) {
    _needsAdoption = false;
    _world->AdoptScene(scene);
}

Vec3 PhysicsSystem::Gravity() const {
    return _world->Gravity();
}

void PhysicsSystem::SetGravity(const Vec3& gravity) {
    _world->SetGravity(gravity);
}

PhysicsSystem::Counts PhysicsSystem::WorldCounts() const {
    return Counts{_world->ObjectCount(), _world->BulletObjectCount(), _world->ConstraintsInWorld()};
}

void PhysicsSystem::PrepareQueries(Engine& engine, bool force) {
    if (_needsAdoption) {
        _needsAdoption = false;
        _world->AdoptScene(engine.ActiveScene());
    }
    _world->PrepareQueries(engine.GetTime().FrameCount(), force);
}

bool PhysicsSystem::Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                            float maxDistance, std::uint32_t layerMask) {
    PrepareQueries(engine, false);
    return _world->Raycast(origin, direction, maxDistance, layerMask, queriesHitTriggers, hit);
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(Engine& engine, const Vec3& center, float radius,
                                                    std::uint32_t layerMask) {
    PrepareQueries(engine, false);
    return _world->OverlapSphere(center, radius, layerMask, queriesHitTriggers);
}

void PhysicsSystem::SyncTransforms(Engine& engine) {
    PrepareQueries(engine, true);
}

}  // namespace platform
