// The 2D pass over the game's own screens as the windowed program draws it
// each frame at 1280 x 720: the canvas walk, the batch and llvmpipe's fill,
// with glFinish so the rasterizer threads' share counts. Run with
// LP_NUM_THREADS=2 for the machine the game is tuned for. allThreadsMs is
// the CPU time of every thread per frame (the clear included, see
// ClearOnly), steadier than wall time on a busy machine.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include <epoxy/gl.h>

#include "app/CommandLine.h"
#include "app/Runtime.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/render/Window.h"
#include "platform/render/ui/CanvasRenderer.h"
#include "presentation/UIManager.h"

namespace {

struct Fixture {
    Fixture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowSettings settings;
        settings.width = 1280;
        settings.height = 720;
        settings.vsync = false;
        settings.hidden = true;
        window = platform::Window::Create(settings, error);
        if (!window) {
            return;
        }
        app::Options options;
        options.mode = app::Mode::Sim;
        options.prefsPath = ":memory:";
        options.assetsDir = FREEZESHOT_SOURCE_ASSETS;
        options.screen = {1280, 720};
        options.logLevel = "off";
        engine = app::BuildEngine(options, "render_ui_bench", true);
        app::StartScene(*engine, 1);
        for (int i = 0; i < 3; ++i) {
            engine->Frame(1.0 / 60);
        }
        renderer = std::make_unique<platform::CanvasRenderer>();
    }
    std::string error;
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::CanvasRenderer> renderer;
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

double CpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

void Show(platform::Engine& engine, const std::string& name, bool active) {
    for (const auto& object : engine.ActiveScene().Objects()) {
        if (object->Name() == name) {
            object->SetActive(active);
        }
    }
}

// Each screen adds to the one before: the benchmarks run in order.
void Screen(benchmark::State& state, const std::function<void(platform::Engine&, game::UIManager&)>& show,
            bool draw = true) {
    Fixture& f = Shared();
    if (!f.window) {
        state.SkipWithError(("no OpenGL context: " + f.error).c_str());
        return;
    }
    auto* ui = f.engine->ActiveScene().FindObjectOfType<game::UIManager>();
    show(*f.engine, *ui);
    f.engine->Frame(1.0 / 60);
    const auto& resources = f.engine->GetSystem<platform::Assets>()->GetResources();
    const platform::Vec2 size(1280, 720);
    // As after a screen's first frames: every picture rasterised and uploaded.
    for (int i = 0; i < 60; ++i) {
        f.renderer->Render(f.engine->ActiveScene(), resources, size);
    }
    const double start = CpuMs();
    for (auto _ : state) {
        glClearColor(0.5f, 0.7f, 0.9f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        if (draw) {
            f.renderer->Render(f.engine->ActiveScene(), resources, size);
        }
        glFinish();
    }
    state.counters["allThreadsMs"] = (CpuMs() - start) / static_cast<double>(state.iterations());
    const platform::CanvasRenderer::Stats& stats = f.renderer->LastStats();
    state.counters["drawCalls"] = static_cast<double>(stats.drawCalls);
    state.counters["sampledPx"] = stats.sampledArea;
    state.counters["plainPx"] = stats.plainArea;
}

void ClearOnly(benchmark::State& state) {
    Screen(
        state, [](platform::Engine&, game::UIManager&) {}, false);
}
void StartScreen(benchmark::State& state) {
    Screen(state, [](platform::Engine&, game::UIManager&) {});
}
void PlayHud(benchmark::State& state) {
    Screen(state, [](platform::Engine&, game::UIManager& ui) {
        ui.CloseStartUI();
        ui.OpenInGameUI();
        ui.OpenLightUI();
        ui.OpenKillIndicator();
        ui.OpenMoveRightUI();
        ui.UpdatePlayerEscapeUI(0);
    });
}
void ScopedHud(benchmark::State& state) {
    Screen(state, [](platform::Engine& engine, game::UIManager& ui) {
        ui.CloseKillIndicator();
        Show(engine, "ScopeOverlay", true);
    });
}
// A warning's red flash over the scope: the heaviest screen there is.
void ScopedHudWithBlood(benchmark::State& state) {
    Screen(state, [](platform::Engine&, game::UIManager& ui) { ui.OpenWarningBloodUI(); });
}

// The boss out on the course with its bar over its head, drawn in the world
// pass through the main camera.
void ScopedHudWithBloodAndTheBossBar(benchmark::State& state) {
    Screen(state, [](platform::Engine& engine, game::UIManager&) { Show(engine, "OldMan 1", true); });
}

BENCHMARK(ClearOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(StartScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayHud)->Unit(benchmark::kMillisecond);
BENCHMARK(ScopedHud)->Unit(benchmark::kMillisecond);
BENCHMARK(ScopedHudWithBlood)->Unit(benchmark::kMillisecond);
BENCHMARK(ScopedHudWithBloodAndTheBossBar)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
