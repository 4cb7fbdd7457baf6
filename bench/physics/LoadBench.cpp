// What a map costs to load and set going when everything in it stands at
// one point: the worst a data file can ask of the broadphase. Both should
// grow with the count, not its square; the pairs counter is what Bullet
// keeps a contact cache for after the first step.

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RegisterPhysicsComponents.h"

namespace platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// `count` balls at the origin, in groups of a thousand, each on a body of
// its own (dynamic) or on none (fixed colliders).
nlohmann::json PileScene(int first, int count, bool bodies) {
    nlohmann::json groups = nlohmann::json::array();
    for (int group = first; group < first + count; group += 1000) {
        nlohmann::json children = nlohmann::json::array();
        for (int i = group; i < first + count && i < group + 1000; ++i) {
            nlohmann::json components = nlohmann::json::array();
            if (bodies) {
                components.push_back({{"type", "Rigidbody"}, {"fields", {{"useGravity", false}}}});
            }
            components.push_back({{"type", "SphereCollider"}, {"fields", {{"radius", 0.5}}}});
            children.push_back({{"name", "Ball" + std::to_string(i)}, {"components", components}});
        }
        groups.push_back({{"name", "Group" + std::to_string(group)}, {"children", children}});
    }
    return {{"format", 1}, {"objects", groups}};
}

// Piles larger than one load may hold come in several loads, as a map and
// the templates of a level would.
void RunLoad(benchmark::State& state, bool bodies) {
    RegisterPhysicsComponents();
    const Resources resources("/nonexistent-assets");
    const int count = static_cast<int>(state.range(0));
    const int perLoad = static_cast<int>(bodies ? kMaxBodiesPerLoad : kMaxCollidersPerLoad);
    std::vector<nlohmann::json> loads;
    for (int first = 0; first < count; first += perLoad) {
        loads.push_back(PileScene(first, std::min(perLoad, count - first), bodies));
    }
    int pairs = 0;
    for (auto _ : state) {
        Engine engine;
        PhysicsSystem* physics = engine.AddSystem(std::make_unique<PhysicsSystem>());
        engine.GetLog().SetConsoleLevel(LogLevel::Off);
        for (const nlohmann::json& load : loads) {
            ObjectBuilder(engine.ActiveScene(), resources).LoadScene(load, "pile.json");
        }
        physics->PhysicsStep(engine, kFrame);
        physics->PhysicsStep(engine, kFrame);
        pairs = physics->WorldCounts().pairs;
    }
    state.counters["pairs"] = static_cast<double>(pairs);
    state.SetComplexityN(state.range(0));
}

void BM_LoadFixedCollidersAtOnePoint(benchmark::State& state) {
    RunLoad(state, false);
}
BENCHMARK(BM_LoadFixedCollidersAtOnePoint)
    ->RangeMultiplier(4)
    ->Range(1000, 16000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void BM_LoadBodiesAtOnePoint(benchmark::State& state) {
    RunLoad(state, true);
}
BENCHMARK(BM_LoadBodiesAtOnePoint)
    ->RangeMultiplier(2)
    ->Range(250, 1000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace
}  // namespace platform
