#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ShortMode.h"
#include "app/Runtime.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/ui/CanvasRenderer.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// Resident and peak resident memory of this process, in MB.
double MemoryMb(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::atof(line.c_str() + std::string(field).size()) / 1024.0;
        }
    }
    return 0.0;
}

// A whole windowed frame of the game scene in play: logic, navigation,
// physics, the 3D view and the screens, finished on the GPU (or Mesa's
// software renderer) before the clock stops, as a swap without vsync would.
// The last map has 60 contestants. Run with SDL_VIDEODRIVER=offscreen and
// LP_NUM_THREADS=2 for the figure the game is held to (60 fps, 16.7 ms).
// With scoped:1 the player holds the scope up over the crowd, which draws
// the runners big, at more triangles each.
void BM_PlayFrame(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    platform::WindowSettings settings;
    settings.vsync = false;
    settings.hidden = true;
    std::string error;
    auto window = platform::Window::Create(settings, error);
    if (!window) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    app::Options options;
    options.prefsPath = ":memory:";
    options.assetsDir = FREEZESHOT_BENCH_ASSETS;
    options.logLevel = "off";
    auto engine = app::BuildEngine(options, nullptr, false);
    engine->GetPrefs().SetInt("currentMap", 5);
    engine->SetScreenSize(window->Size());
    app::StartScene(*engine, 1);
    engine->Frame(kStep);
    game::GeneralManager::Instance->ManualGameStart();
    while (game::GeneralManager::Instance->CurrentState() != game::GameState::Play) {
        engine->Frame(kStep);
    }
    if (state.range(0) != 0) {
        engine->GetSystem<platform::Input>()->PointerDown(engine->ScreenSize() * 0.5f);
        // Long enough for the zoom to settle.
        for (int i = 0; i < 60; ++i) {
            engine->Frame(kStep);
        }
    }
    auto& resources = platform::Assets::Of(*engine).GetResources();
    platform::SceneRenderer scene;
    platform::CanvasRenderer canvas;
    for (auto _ : state) {
        engine->Frame(kStep);
        scene.Render(engine->ActiveScene(), resources, window->Size(),
                     canvas.OpenView(engine->ActiveScene(), resources, window->Size()));
        canvas.Render(engine->ActiveScene(), resources, window->Size());
        glFinish();
        window->Swap();
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["rss_mb"] = MemoryMb("VmRSS:");
    state.counters["peak_rss_mb"] = MemoryMb("VmHWM:");
    state.counters["alive"] = game::GeneralManager::Instance ? game::GeneralManager::Instance->numOfAlive : 0;
}
BENCHMARK(BM_PlayFrame)
    ->ArgName("scoped")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(bench::MinTime(5.0))
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
