#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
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

bool PhysicsSystem::LayersMeet(int a, int b) const {
    return _world->LayersMeet(a, b);
}

void PhysicsSystem::SetLayersMeet(int a, int b, bool meet) {
    _world->SetLayersMeet(a, b, meet);
}

void PhysicsSystem::LoadSettings(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw DataError(name, "", "cannot open the physics settings file");
    }
    const nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (settings.is_discarded() || !settings.is_object()) {
        throw DataError(name, "", settings.is_discarded() ? "not valid JSON" : "expected an object");
    }
    if (!settings.contains("format") || settings["format"] != 1) {
        throw DataError(name, "/format", "expected format 1");
    }
    for (const auto& [key, value] : settings.items()) {
        if (key != "format" && key != "layersThatNeverMeet") {
            throw DataError(name, "/" + key, "unknown physics setting");
        }
    }
    std::vector<std::pair<int, int>> apart;
    if (settings.contains("layersThatNeverMeet")) {
        const auto& pairs = settings["layersThatNeverMeet"];
        if (!pairs.is_array()) {
            throw DataError(name, "/layersThatNeverMeet", "expected an array of layer pairs");
        }
        for (size_t i = 0; i < pairs.size(); ++i) {
            const auto& pair = pairs[i];
            const std::string at = "/layersThatNeverMeet/" + std::to_string(i);
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_number_integer() ||
                !pair[1].is_number_integer()) {
                throw DataError(name, at, "expected two layer numbers, got " + JsonText(pair));
            }
            const int a = pair[0].get<int>();
            const int b = pair[1].get<int>();
            if (a < 0 || a >= 32 || b < 0 || b >= 32) {
                throw DataError(name, at, "layers are 0 to 31, got " + JsonText(pair));
            }
            apart.emplace_back(a, b);
        }
    }
    for (const auto& [a, b] : apart) {
        SetLayersMeet(a, b, false);
    }
}

PhysicsSystem::Counts PhysicsSystem::WorldCounts() const {
    return Counts{_world->ObjectCount(), _world->BulletObjectCount(), _world->ConstraintsInWorld(),
                  _world->PairCount()};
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
