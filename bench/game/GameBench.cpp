#include <benchmark/benchmark.h>

#include "ShortMode.h"
#include "app/Runtime.h"
#include "contestants/NpcController.h"
#include "level/EnvironmentManager.h"
#include "level/GeneralManager.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/components/Trail.h"
#include "weapons/BoomstickBullet.h"
#include "weapons/Scope.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// The game scene, headless, as `freezeshot sim --start-scene 1` builds it,
// with `mainGun` saved as the main gun when one is named.
std::unique_ptr<platform::Engine> GameEngine(const std::string& mainGun = "") {
    app::Options options;
    options.prefsPath = ":memory:";
    options.assetsDir = FREEZESHOT_BENCH_ASSETS;
    options.logLevel = "off";
    options.seed = 7;  // the same crowd and lights every run, so runs compare
    auto engine = app::BuildEngine(options, nullptr, true);
    if (!mainGun.empty()) {
        engine->GetPrefs().SetString("currentMainGun", mainGun);
    }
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

// What shoots during a timed frame besides the crowd: nothing, or a held
// rapid-fire gun (its shots stopped by a board before the view, so they never
// end the level) and three rockets always in the air over the tower.
struct Shooting {
    bool on = false;
    std::vector<platform::Ref<platform::GameObject>> rockets;
    int shotsBefore = 0;  // fired in the levels already over

    void End(platform::Engine& engine) { shotsBefore += engine.GetPrefs().GetInt("shotsFired"); }

    void Begin(platform::Engine& engine) {
        if (!on) {
            return;
        }
        rockets.clear();
        platform::Scene& scene = engine.ActiveScene();
        platform::Camera* camera = platform::Camera::Main(scene);
        if (camera == nullptr) {
            return;
        }
        platform::GameObject* board = scene.CreateObject("BenchBoard");
        const platform::Transform& view = camera->GetTransform();
        board->GetTransform().SetPosition(view.Position() + view.Forward() * 4.0f);
        board->GetTransform().SetRotation(view.Rotation());
        board->AddComponent<platform::BoxCollider>()->SetSize(platform::Vec3(6.0f, 6.0f, 0.2f));
        if (auto* scope = scene.FindObjectOfType<game::Scope>()) {
            scope->waitRaycast = true;  // the press is held from here on
        }
    }
    // Keeps three rockets flying: one that has gone is launched again.
    void Frame(platform::Engine& engine) {
        if (!on) {
            return;
        }
        rockets.resize(3);
        for (size_t i = 0; i < rockets.size(); ++i) {
            if (rockets[i].Get() != nullptr) {
                continue;
            }
            platform::Scene& scene = engine.ActiveScene();
            platform::GameObject* rocket = scene.CreateObject("BenchRocket");
            rocket->SetTag("RpgHead");
            rocket->GetTransform().SetPosition(platform::Vec3(static_cast<float>(i) * 2.0f, 14.0f, 18.0f));
            rocket->GetTransform().SetLocalScale(platform::Vec3(25.0f));
            auto* ball = rocket->AddComponent<platform::SphereCollider>();
            ball->SetRadius(0.008f);
            ball->SetTrigger(true);
            rocket->AddComponent<platform::Trail>();
            auto* bullet = rocket->AddComponent<game::BoomstickBullet>();
            bullet->Fire(glm::normalize(platform::Vec3(0.0f, 1.0f, 0.3f)), 35.0f, {});
            rockets[i] = rocket;
        }
    }
};

// One frame of a level in play (logic, navigation, physics), timed only
// while the light is green and the crowd runs.
void GameFrames(benchmark::State& state, bool shooting) {
    const int crowd = static_cast<int>(state.range(0));
    const std::string gun = shooting ? "Little Guy" : "";
    Shooting shots{shooting, {}, 0};
    auto engine = GameEngine(gun);
    Crowd(*engine, crowd);
    StartLevel(*engine);
    shots.Begin(*engine);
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
                shots.Frame(*engine);
                engine->Frame(kStep);
            }
            if (level == nullptr || level->CurrentState() != game::GameState::Play || level->BossActive()) {
                shots.End(*engine);
                engine.reset();  // the old level's managers go first, or the new ones stand down
                engine = GameEngine(gun);
                Crowd(*engine, crowd);
                StartLevel(*engine);
                shots.Begin(*engine);
            }
            state.ResumeTiming();
        }
        shots.Frame(*engine);
        engine->Frame(kStep);
        running += static_cast<double>(game::GeneralManager::Instance->playerList.size());
    }
    state.counters["contestants"] = benchmark::Counter(running, benchmark::Counter::kAvgIterations);
    if (shooting) {
        shots.End(*engine);
        state.counters["shotsFired"] = static_cast<double>(shots.shotsBefore);
    }
}

void BM_GameFrameRunning(benchmark::State& state) {
    GameFrames(state, false);
}
BENCHMARK(BM_GameFrameRunning)
    ->Arg(50)
    ->Arg(500)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(600));

// The same frames while a rapid-fire gun fires and three rockets fly.
void BM_GameFrameRunningWhileShooting(benchmark::State& state) {
    GameFrames(state, true);
}
BENCHMARK(BM_GameFrameRunningWhileShooting)
    ->Arg(50)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::Iterations(600));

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
BENCHMARK(BM_Level90Seconds)->Unit(benchmark::kMillisecond)->Iterations(bench::Iterations(3));

}  // namespace

BENCHMARK_MAIN();
