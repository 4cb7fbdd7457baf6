#include <benchmark/benchmark.h>

#include "app/Runtime.h"
#include "contestants/NpcController.h"
#include "level/EnvironmentManager.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// The game scene, headless, as `freezeshot sim --start-scene 1` builds it.
std::unique_ptr<platform::Engine> GameEngine() {
    app::Options options;
    options.prefsPath = ":memory:";
    options.assetsDir = FREEZESHOT_BENCH_ASSETS;
    options.logLevel = "off";
    options.seed = 7;  // the same crowd and lights every run, so runs compare
    auto engine = app::BuildEngine(options, nullptr, true);
    app::StartScene(*engine, 1);
    engine->Frame(kStep);  // set-up: the map is placed
    return engine;
}

// Replaces the first map's crowd with `count` contestants in a block on its
// course (24 wide, between the finish line at z = 0 and the escape area at z = -59).
void Crowd(platform::Engine& engine, int count) {
    auto* environment = engine.ActiveScene().FindObjectOfType<game::EnvironmentManager>();
    platform::GameObject* map = environment != nullptr ? environment->PlacedMap() : nullptr;
    platform::Transform* holder = map != nullptr ? map->GetTransform().Find("Contestants") : nullptr;
    if (holder == nullptr) {
        return;
    }
    for (platform::Transform* child : holder->Children()) {
        engine.ActiveScene().Destroy(&child->GetGameObject());
    }
    auto& assets = platform::Assets::Of(engine);
    const int perRow = 21;
    for (int i = 0; i < count; ++i) {
        const platform::Vec3 at(-10.0f + 1.0f * static_cast<float>(i % perRow), 0.0f,
                                -18.0f - 1.0f * static_cast<float>(i / perRow));
        auto* npc =
            assets.Instantiate(engine.ActiveScene(), "templates/Contestant", &holder->GetGameObject(), at);
        if (npc != nullptr) {
            npc->SetName("Bench " + std::to_string(i));
        }
    }
    engine.Frame(kStep);
}

void StartLevel(platform::Engine& engine) {
    game::GeneralManager::Instance->ManualGameStart();
    while (game::GeneralManager::Instance->CurrentState() != game::GameState::Play) {
        engine.Frame(kStep);
    }
}

// One frame of a level in play (logic, navigation, physics), timed only
// while the light is green and the crowd runs.
void BM_GameFrameRunning(benchmark::State& state) {
    const int crowd = static_cast<int>(state.range(0));
    auto engine = GameEngine();
    Crowd(*engine, crowd);
    StartLevel(*engine);
    if (game::GeneralManager::Instance->playerList.size() != static_cast<size_t>(crowd)) {
        // A scene or template that fails to load would time an empty course.
        state.SkipWithError(
            "the crowd did not come to life: see the log of `freezeshot sim --start-scene 1`");
        return;
    }
    double running = 0.0;
    for (auto _ : state) {
        auto* level = game::GeneralManager::Instance.Get();
        if (level == nullptr || level->CurrentState() != game::GameState::Play || level->BossActive() ||
            level->CurrentLight() != game::LightState::Green) {
            state.PauseTiming();
            // Red light: wait for green; the race over: a fresh level.
            for (int i = 0; i < 600 && level != nullptr && level->CurrentState() == game::GameState::Play &&
                            !level->BossActive() && level->CurrentLight() != game::LightState::Green;
                 ++i) {
                engine->Frame(kStep);
            }
            if (level == nullptr || level->CurrentState() != game::GameState::Play || level->BossActive()) {
                engine.reset();  // the old level's managers go first, or the new ones stand down
                engine = GameEngine();
                Crowd(*engine, crowd);
                StartLevel(*engine);
            }
            state.ResumeTiming();
        }
        engine->Frame(kStep);
        running += static_cast<double>(game::GeneralManager::Instance->playerList.size());
    }
    state.counters["contestants"] = benchmark::Counter(running, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameFrameRunning)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(600);

// A whole 90-second level of the first map at 1/60 s.
void BM_Level90Seconds(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = GameEngine();
        state.ResumeTiming();
        StartLevel(*engine);
        for (int i = 0; i < 90 * 60; ++i) {
            engine->Frame(kStep);
        }
        state.PauseTiming();
        engine.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Level90Seconds)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
