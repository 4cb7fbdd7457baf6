#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "platform/animation/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/render/RenderList.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"
#include "render/CourseScene.h"

// A game frame's 3D part at 1280 x 720 (BENCH_SIZE=WxH for another size):
// the last map's 60 contestants with its guards and boss, about 200 boxes,
// the tower, seen from the tower 12 m up, through Mesa's software
// rasteriser on the offscreen driver. Run it with LP_NUM_THREADS=2 for the
// two-core target; Mesa reads that when the context is made.

namespace {

struct Fixture {
    std::unique_ptr<platform::Window> window;
    std::unique_ptr<platform::SceneRenderer> renderer;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<platform::Resources> resources;
    std::string problem;

    static Fixture& Get() {
        static Fixture fixture;
        return fixture;
    }

private:
    Fixture() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowSettings settings;
        settings.vsync = false;
        settings.hidden = true;
        if (const char* size = std::getenv("BENCH_SIZE")) {
            std::sscanf(size, "%dx%d", &settings.width, &settings.height);
        }
        window = platform::Window::Create(settings, problem);
        if (!window) {
            return;
        }
        renderer = std::make_unique<platform::SceneRenderer>();
        render_test::RegisterPlatformLooks();
        engine = std::make_unique<platform::Engine>(5);
        resources =
            std::make_unique<platform::Resources>(platform::Resources::FindAssetsDir("", nullptr).value());
        render_test::CourseScene::Build(*engine, *resources, 200);
    }
};

// Frames as the windowed loop runs them: no wait after each frame but the
// swap's, so the next frame's work overlaps the raster threads finishing
// this one; every few frames it waits for the GPU, so what is timed is what
// the GPU keeps up with.
void RunFrames(benchmark::State& state, Fixture& f) {
    int frame = 0;
    for (auto _ : state) {
        f.engine->Frame(1.0 / 60.0);
        f.renderer->Render(f.engine->ActiveScene(), *f.resources, f.window->Size());
        f.window->Swap();
        if (++frame % 4 == 0) {
            glFinish();
        }
    }
    glFinish();
    const platform::RenderStats& stats = f.renderer->Stats();
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["shapes"] = stats.shapes;
    state.counters["vertices"] = stats.vertices;
    state.counters["drawCalls"] = stats.drawCalls;
    const char* threads = std::getenv("LP_NUM_THREADS");
    state.SetLabel(std::string("LP_NUM_THREADS=") + (threads != nullptr ? threads : "default"));
}

bool Ready(benchmark::State& state, Fixture& f) {
    if (!f.window) {
        state.SkipWithError(f.problem.c_str());
        return false;
    }
    return true;
}

void BM_GameFrame3D(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    if (Ready(state, f)) {
        RunFrames(state, f);
    }
}
BENCHMARK(BM_GameFrame3D)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same with a flat sky: what the gradient costs.
void BM_GameFrame3DFlatSky(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    if (Ready(state, f)) {
        f.renderer->skyGradient = false;
        RunFrames(state, f);
        f.renderer->skyGradient = true;
    }
}
BENCHMARK(BM_GameFrame3DFlatSky)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same frame without the figures: what the course itself costs.
void BM_CourseOnly(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    if (!Ready(state, f)) {
        return;
    }
    std::vector<platform::GameObject*> hidden;
    for (auto* animator : f.engine->ActiveScene().FindObjectsOfType<platform::Animator>()) {
        hidden.push_back(&animator->GetGameObject());
    }
    for (auto* object : hidden) {
        object->SetActive(false);
    }
    RunFrames(state, f);
    for (auto* object : hidden) {
        object->SetActive(true);
    }
}
BENCHMARK(BM_CourseOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// One frame drawn and waited for: the latency of a frame, nothing overlapping.
void BM_RenderAndWait(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    if (!Ready(state, f)) {
        return;
    }
    for (auto _ : state) {
        f.renderer->Render(f.engine->ActiveScene(), *f.resources, f.window->Size());
        glFinish();
    }
}
BENCHMARK(BM_RenderAndWait)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: clearing the window and drawing the sky, with nothing in view.
void BM_EmptyView(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    if (!Ready(state, f)) {
        return;
    }
    platform::Engine engine(1);
    engine.ActiveScene().CreateObject("Eye")->AddComponent<platform::Camera>();
    for (auto _ : state) {
        f.renderer->Render(engine.ActiveScene(), *f.resources, f.window->Size());
        glFinish();
    }
}
BENCHMARK(BM_EmptyView)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side alone: reading the scene and posing the figures.
void BM_BuildRenderList(benchmark::State& state) {
    Fixture& f = Fixture::Get();
    if (!Ready(state, f)) {
        return;
    }
    platform::RenderList list;
    for (auto _ : state) {
        list.Build(f.engine->ActiveScene(), *f.resources);
        benchmark::DoNotOptimize(list.Items().data());
    }
    state.counters["items"] = static_cast<double>(list.Items().size());
}
BENCHMARK(BM_BuildRenderList)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
