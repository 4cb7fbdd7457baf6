#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace {

// A behaviour that does nothing each frame: what is left is the frame's own cost.
class Idle : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Idle)
    void Update() override { benchmark::DoNotOptimize(this); }
};

// 10,000 idle components on 1,000 objects.
void BM_IdleFrame(benchmark::State& state) {
    platform::Engine engine;
    auto& scene = engine.ActiveScene();
    const int objects = static_cast<int>(state.range(0)) / 10;
    for (int i = 0; i < objects; ++i) {
        auto* object = scene.CreateObject("o" + std::to_string(i));
        for (int c = 0; c < 10; ++c) {
            object->AddComponent<Idle>();
        }
    }
    engine.Frame(1.0 / 60.0);  // the Start step
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_IdleFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

// A routine that waits a frame, over and over: the scheduler's cost per resumption.
class Ticker : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Ticker)
    void Start() override { StartRoutine(Tick()); }
    platform::Routine Tick() {
        for (;;) {
            co_await platform::NextFrame{};
        }
    }
};

void BM_RoutineResumes(benchmark::State& state) {
    platform::Engine engine;
    for (int i = 0; i < state.range(0); ++i) {
        engine.ActiveScene().CreateObject("t")->AddComponent<Ticker>();
    }
    engine.Frame(1.0 / 60.0);
    for (auto _ : state) {
        engine.Frame(1.0 / 60.0);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RoutineResumes)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
