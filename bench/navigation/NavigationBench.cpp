// What a level's navigation costs on a 100 x 300 race course: building the
// mesh when the map is placed (a hitch at level start, so under 150 ms), one
// frame of a crowd of 500 agents running its length (under 2 ms on average
// over a long run, as it happens every frame), and the frame in which they
// are all sent off.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ShortMode.h"
#include "navigation/RaceCourse.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationSystem.h"

namespace platform {
namespace {

constexpr float kHalfWidth = navtest::kCourseHalfWidth;
constexpr float kHalfLength = navtest::kCourseHalfLength;
constexpr float kStep = 1.0f / 60.0f;

using Box = navtest::CourseBox;
constexpr auto& kObstacles = navtest::kCourseObstacles;

// A scene holding the course under one surface, not yet built.
struct Course {
    Course() : engine(7) {
        engine.GetLog().SetConsoleLevel(LogLevel::Off);
        nav = engine.AddSystem(std::make_unique<NavigationSystem>());
        Scene& scene = engine.ActiveScene();
        GameObject* map = scene.CreateObject("Course");
        surface = map->AddComponent<NavMeshSurface>();
        AddBox(*map, {{0.0f, -0.5f, 0.0f}, {2.0f * kHalfWidth, 1.0f, 2.0f * kHalfLength}, 0.0f},
               NavMeshSource::Kind::Walkable);
        for (const Box& box : kObstacles) {
            AddBox(*map, box, NavMeshSource::Kind::Obstacle);
        }
    }

    void AddBox(GameObject& map, const Box& box, NavMeshSource::Kind kind) {
        GameObject* object = engine.ActiveScene().CreateObject("Box", &map);
        object->GetTransform().SetPosition(box.position);
        object->GetTransform().SetRotation(AngleAxis(box.yaw, kUp));
        auto* source = object->AddComponent<NavMeshSource>();
        source->kind = kind;
        source->size = box.size;
    }

    Engine engine;
    NavigationSystem* nav = nullptr;
    NavMeshSurface* surface = nullptr;
};

void BM_NavMeshBuild(benchmark::State& state) {
    Course course;
    for (auto _ : state) {
        if (!course.surface->Build()) {
            state.SkipWithError("the course did not build");
            break;
        }
    }
    state.counters["polygons"] = static_cast<double>(course.surface->PolygonCount());
}
BENCHMARK(BM_NavMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(20));

struct Preset {
    const char* name;
    CrowdSettings settings;
};

CrowdSettings With(void (*change)(CrowdSettings&)) {
    CrowdSettings settings;
    change(settings);
    return settings;
}

// The shipped settings first; then everything at its most careful (finest
// avoidance, a wide reach, separation, corner cutting, whole routes at once);
// then one change at a time from the shipped ones.
const std::vector<Preset>& Presets() {
    static const std::vector<Preset> presets{
        {"shipped", CrowdSettings{}},
        {"full", With([](CrowdSettings& s) {
             s.avoidanceQuality = 4;
             s.collisionQueryRadii = 12.0f;
             s.separationWeight = 2.0f;
             s.optimizeVisibility = true;
             s.legLength = 0.0f;
         })},
        {"avoidance_0", With([](CrowdSettings& s) { s.avoidanceQuality = 0; })},
        {"avoidance_1", With([](CrowdSettings& s) { s.avoidanceQuality = 1; })},
        {"avoidance_4", With([](CrowdSettings& s) { s.avoidanceQuality = 4; })},
        {"reach_6", With([](CrowdSettings& s) { s.collisionQueryRadii = 6.0f; })},
        {"reach_12", With([](CrowdSettings& s) { s.collisionQueryRadii = 12.0f; })},
        {"separation", With([](CrowdSettings& s) { s.separationWeight = 2.0f; })},
        {"visibility_opt", With([](CrowdSettings& s) { s.optimizeVisibility = true; })},
        {"no_topology_opt", With([](CrowdSettings& s) { s.optimizeTopology = false; })},
        {"no_legs", With([](CrowdSettings& s) { s.legLength = 0.0f; })},
        {"no_crush_mode", With([](CrowdSettings& s) { s.denseNeighbours = 0; })},
    };
    return presets;
}

// 500 agents in a block behind the start line, each in its own lane.
struct Runners {
    static constexpr int kColumns = 25;
    static constexpr int kCount = 500;

    explicit Runners(Course& course) {
        for (int i = 0; i < kCount; ++i) {
            const float lane = -40.0f + static_cast<float>(i % kColumns) * (80.0f / (kColumns - 1));
            const float row = static_cast<float>(i / kColumns);
            GameObject* object = course.engine.ActiveScene().CreateObject("Runner " + std::to_string(i));
            object->GetTransform().SetPosition(Vec3(lane, 0.0f, -145.0f + row * 1.2f));
            auto* agent = object->AddComponent<NavMeshAgent>();
            agent->speed = 4.5f + static_cast<float>(i % 7) * 0.15f;
            agents.push_back(agent);
            lanes.push_back(lane);
        }
        course.engine.Frame(kStep);  // builds the mesh and joins everyone
    }

    std::vector<NavMeshAgent*> agents;
    std::vector<float> lanes;
};

// The runners run to the far end and back for as long as the benchmark goes;
// one iteration is one frame.
void BM_CrowdFrame(benchmark::State& state) {
    const Preset& preset = Presets()[static_cast<size_t>(state.range(0))];
    Course course;
    course.nav->SetCrowdSettings(preset.settings);
    Runners runners(course);
    std::vector<float> ends(runners.agents.size(), kHalfLength - 5.0f);
    for (size_t i = 0; i < runners.agents.size(); ++i) {
        runners.agents[i]->SetDestination(Vec3(runners.lanes[i], 0.0f, ends[i]));
    }
    long arrivals = 0;
    for (auto _ : state) {
        course.engine.Frame(kStep);
        for (size_t i = 0; i < runners.agents.size(); ++i) {
            if (!runners.agents[i]->HasPath()) {
                ++arrivals;
                ends[i] = -ends[i];
                runners.agents[i]->SetDestination(Vec3(runners.lanes[i], 0.0f, ends[i]));
            }
        }
    }
    state.SetLabel(preset.name);
    // How many got through: better avoidance jams less.
    state.counters["arrivals"] = static_cast<double>(arrivals);
}
// A minute of play (the first crossing takes about that long).
BENCHMARK(BM_CrowdFrame)
    ->DenseRange(0, 11)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(3600));

// The game's crowd: 500 contestants shoulder to shoulder (21 abreast, a
// metre apart), running 100 m and back, around the block in their way.
// Avoidance in such a crush is most of a crowd update.
void BM_DenseBlockFrame(benchmark::State& state) {
    const Preset& preset = Presets()[static_cast<size_t>(state.range(0))];
    Course course;
    course.nav->SetCrowdSettings(preset.settings);
    constexpr int kCount = 500;
    constexpr int kAbreast = 21;
    std::vector<NavMeshAgent*> agents;
    std::vector<float> lanes;
    for (int i = 0; i < kCount; ++i) {
        const float lane = -10.0f + static_cast<float>(i % kAbreast);
        GameObject* object = course.engine.ActiveScene().CreateObject("Contestant " + std::to_string(i));
        object->GetTransform().SetPosition(Vec3(lane, 0.0f, -115.0f - static_cast<float>(i / kAbreast)));
        auto* agent = object->AddComponent<NavMeshAgent>();
        agent->radius = 0.35f;
        agent->acceleration = 12.0f;
        agent->speed = 2.5f + static_cast<float>(i % 7) * 0.25f;
        agents.push_back(agent);
        lanes.push_back(lane);
    }
    course.engine.Frame(kStep);
    constexpr float kNear = -145.0f;
    constexpr float kFar = -45.0f;
    std::vector<float> ends(agents.size(), kFar);
    for (size_t i = 0; i < agents.size(); ++i) {
        agents[i]->SetDestination(Vec3(lanes[i], 0.0f, ends[i]));
    }
    long arrivals = 0;
    for (auto _ : state) {
        course.engine.Frame(kStep);
        for (size_t i = 0; i < agents.size(); ++i) {
            if (!agents[i]->HasPath()) {
                ++arrivals;
                ends[i] = ends[i] == kFar ? kNear : kFar;
                agents[i]->SetDestination(Vec3(lanes[i], 0.0f, ends[i]));
            }
        }
    }
    state.SetLabel(preset.name);
    state.counters["arrivals"] = static_cast<double>(arrivals);
}
// A minute and a half: the block's way there and back, and more.
BENCHMARK(BM_DenseBlockFrame)
    ->Arg(0)
    ->Arg(11)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(5400));

// The green light: all 500 standing runners are sent off in the same frame,
// each planning its whole route there and then.
void BM_GreenLight(benchmark::State& state) {
    Course course;
    Runners runners(course);
    for (auto _ : state) {
        for (size_t i = 0; i < runners.agents.size(); ++i) {
            runners.agents[i]->SetDestination(Vec3(runners.lanes[i], 0.0f, kHalfLength - 5.0f));
        }
    }
}
BENCHMARK(BM_GreenLight)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(50));

}  // namespace
}  // namespace platform

BENCHMARK_MAIN();
