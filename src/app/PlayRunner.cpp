#include "app/PlayRunner.h"

#include <SDL.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BuildVersion.h"
#include "app/Runtime.h"
#include "app/ScopeExit.h"
#include "app/ScriptHooks.h"
#include "app/ScriptPlayer.h"
#include "app/SessionRecorder.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/input/Input.h"
#include "platform/input/SdlInputBackend.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"
#include "platform/render/ui/CanvasRenderer.h"
#include "platform/services/SdlHapticsService.h"
#include "platform/services/Services.h"

namespace app {
namespace {

struct ScreenshotRequest {
    double time = 0.0;
    std::string file;
};

// "T:FILE", checked for shape by the command line; T must be a time.
std::vector<ScreenshotRequest> ParseScreenshots(const std::vector<std::string>& requests) {
    std::vector<ScreenshotRequest> shots;
    for (const std::string& request : requests) {
        const auto colon = request.find(':');
        char* end = nullptr;
        const std::string time = request.substr(0, colon);
        const double seconds = std::strtod(time.c_str(), &end);
        if (end == time.c_str() || *end != '\0' || !(seconds >= 0.0)) {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out.
            throw UsageError("--screenshot " + request + ": '" + time + "' is not a game time in seconds");
        }
        shots.push_back({seconds, request.substr(colon + 1)});
    }
    std::stable_sort(shots.begin(), shots.end(),
                     [](const ScreenshotRequest& a, const ScreenshotRequest& b) { return a.time < b.time; });
    return shots;
}

bool HasDisplay() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (driver != nullptr && *driver != '\0') || std::getenv("DISPLAY") != nullptr ||
           std::getenv("WAYLAND_DISPLAY") != nullptr;
}

// The mouse event a real mouse would send for a pointer action at `at`
// (game pixels from the bottom-left), in whole window points (the input
// backend reads only the position).
void PushMouseEvent(const platform::Window& window, ScriptPlayer::PointerAction action, platform::Vec2 at) {
    const platform::Vec2 points = window.WindowSize();
    const platform::Vec2 pixels = window.Size();
    const int x = static_cast<int>(std::lround(at.x * points.x / pixels.x));
    const int y = static_cast<int>(std::lround((pixels.y - at.y) * points.y / pixels.y));
    SDL_Event event{};
    if (action == ScriptPlayer::PointerAction::Move) {
        event.type = SDL_MOUSEMOTION;
        event.motion.windowID = SDL_GetWindowID(window.SdlWindow());
        event.motion.state = SDL_BUTTON_LMASK;
        event.motion.x = x;
        event.motion.y = y;
    } else {
        const bool down = action == ScriptPlayer::PointerAction::Down;
        event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        event.button.windowID = SDL_GetWindowID(window.SdlWindow());
        event.button.button = SDL_BUTTON_LEFT;
        event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.button.clicks = 1;
        event.button.x = x;
        event.button.y = y;
    }
    SDL_PushEvent(&event);
}

constexpr const char* kNoWindowAdvice =
    "; play headless with `freezeshot sim --seconds 30 --trace -`, or set SDL_VIDEODRIVER=offscreen to "
    "render without a screen";

}  // namespace

int RunPlay(const Options& given, const char* argv0, std::ostream& err) {
    if (!HasDisplay()) {
        err << "freezeshot: no display to open a window on" << kNoWindowAdvice << '\n';
        return 2;
    }
    // Blocks of a megabyte and more (textures, frame buffers, vertex stores,
    // clips) get mappings of their own and go back to the system when freed.
    // glibc otherwise raises this threshold after the first big free, and
    // later big blocks come from the heap, where what is freed stays
    // resident: about 6 MB of the windowed game. Smaller blocks come and go
    // every frame and stay on the heap.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    return ExitStatusOf(err, [&]() -> int {
        Options options = given;
        // A recorded session writes its seed down, so it draws one here.
        if (!options.recordFile.empty() && !options.seed) {
            options.seed = platform::Clock::SystemSeed();
        }
        std::vector<ScreenshotRequest> shots = ParseScreenshots(options.screenshots);
        platform::WindowSettings settings;
        if (options.windowSize) {
            settings.width = options.windowSize->width;
            settings.height = options.windowSize->height;
        }
        settings.fullscreen = options.fullscreen;
        settings.vsync = options.vsync;
        std::string error;
        std::unique_ptr<platform::Window> window = platform::Window::Create(settings, error);
        if (!window) {
            err << "freezeshot: cannot open a window (" << error << ")" << kNoWindowAdvice << '\n';
            return 2;
        }
        // Controllers are only for rumble; a system without them plays on.
        SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

        std::unique_ptr<platform::Engine> engine = BuildEngine(
            options, argv0, false, [](platform::Engine& engine, const platform::SoundBank& sounds) {
                return platform::SdlAudioBackend::Create(engine.GetLog(), sounds);
            });
        std::unique_ptr<std::ostream> traceFile;
        std::ostream* trace = nullptr;
        if (!options.traceFile.empty()) {
            traceFile = OpenOutput(options.traceFile, "--trace");
            trace = traceFile ? traceFile.get() : &std::cout;
            engine->GetTrace().SetSink(trace);
        }
        // The saved window settings, unless the command line asks otherwise;
        // the game may change them at any frame.
        platform::Engine::DisplayMode display = engine->Display();
        display.fullscreen = display.fullscreen || options.fullscreen;
        display.vsync = display.vsync && options.vsync;
        engine->SetDisplay(display);
        // Only a change is applied (a driver without vsync would refuse it every frame).
        std::optional<platform::Engine::DisplayMode> applied;
        auto applyDisplay = [&] {
            const platform::Engine::DisplayMode wanted = engine->Display();
            if (applied == wanted) {
                return;
            }
            window->SetFullscreen(wanted.fullscreen);
            if (window->Vsync() != wanted.vsync) {
                window->SetVsync(wanted.vsync);
            }
            applied = wanted;
        };
        applyDisplay();
        engine->SetScreenSize(window->Size());
        // What the game words its prompts and offers its settings by.
        engine->SetDevices({platform::SdlInputBackend::TouchScreenPresent(),
                            platform::SdlHapticsService::DeviceAvailable()});
        if (auto* services = engine->GetSystem<platform::Services>()) {
            services->WrapHaptics([](std::unique_ptr<platform::HapticsService> local) {
                return std::make_unique<platform::SdlHapticsService>(std::move(local));
            });
        }
        ScriptPlayer* script = nullptr;
        if (!options.scriptFile.empty()) {
            script = engine->AddSystem(std::make_unique<ScriptPlayer>(ScriptPlayer::Load(options.scriptFile),
                                                                      MakeScriptHooks(), options.scriptFile));
        }
        auto* assets = engine->GetSystem<platform::Assets>();
        auto* input = engine->GetSystem<platform::Input>();
        platform::SceneRenderer sceneRenderer;
        platform::CanvasRenderer canvasRenderer;
        platform::SdlInputBackend inputBackend;
        bool quit = false;
        // Everything the window has queued: input, F11, closing.
        auto handleEvents = [&] {
            SDL_Event event;
            while (SDL_PollEvent(&event) != 0) {
                if (event.type == SDL_QUIT) {
                    quit = true;
                } else if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_F11 &&
                           event.key.repeat == 0) {
                    platform::Engine::DisplayMode display = engine->Display();
                    display.fullscreen = !display.fullscreen;
                    engine->SetDisplay(display);
                }
                inputBackend.Handle(event, *input, window->WindowSize(), window->Size());
            }
        };
        if (script != nullptr) {
            // A scripted mouse goes through the window's own event queue, as a
            // real one does, and is handled at once so the frame sees it.
            script->SetMouseFeed([&](ScriptPlayer::PointerAction action, platform::Vec2 at) {
                PushMouseEvent(*window, action, at);
                handleEvents();
            });
        }
        // The feed calls handleEvents, a local that goes before the engine
        // (and the script player it owns) does.
        const ScopeExit unhookMouse([script] {
            if (script != nullptr) {
                script->SetMouseFeed(nullptr);
            }
        });

        std::unique_ptr<SessionRecorder> recorder;
        if (!options.recordFile.empty()) {
            recorder = std::make_unique<SessionRecorder>(
                *engine, options,
                std::string("freezeshot ") + BuildVersion() + " (commit " + BuildCommit() + ")");
        }

        StartScene(*engine, options.startScene);
        engine->GetTrace().Flush();
        StopOnDataFailure(*engine);

        const Uint64 ticksPerSecond = SDL_GetPerformanceFrequency();
        Uint64 last = SDL_GetPerformanceCounter();
        size_t nextShot = 0;
        while (!quit) {
            handleEvents();
            // The window's size is the screen the game lays out and aims in.
            engine->SetScreenSize(window->Size());

            const Uint64 now = SDL_GetPerformanceCounter();
            double dt = static_cast<double>(now - last) / static_cast<double>(ticksPerSecond);
            last = now;
            // A stall (a dragged window, a debugger) must not become one huge
            // step that throws the rag-dolls through the ground.
            dt = std::clamp(dt, 1e-4, 0.1);
            if (options.fixedDt) {
                // Game time by frames: a loaded or slow machine plays the same run.
                dt = options.dt;
            }
            engine->Frame(dt);
            if (recorder) {
                recorder->EndFrame(dt);
            }
            StopOnDataFailure(*engine);
            applyDisplay();
            // The frame is drawn, and the next one laid out, for the size the
            // window has now.
            engine->SetScreenSize(window->Size());
            // The game asks for the pointer while a level is in play; a
            // script drives the mouse by its place, as in sim, so it keeps it.
            inputBackend.SetHold(window->SdlWindow(), script == nullptr && input->PointerHoldRequested());
            quit = quit || engine->QuitRequested();
            if (trace != nullptr) {
                CheckWritten(*trace, options.traceFile, "--trace");
            }

            const platform::Vec2 size = window->Size();
            // The last frame was rasterised while this one's logic ran;
            // drawing waits for it, so the driver holds one frame at a time.
            window->WaitForLastFrame();
            const auto view = canvasRenderer.OpenView(engine->ActiveScene(), assets->GetResources(), size);
            sceneRenderer.Render(engine->ActiveScene(), assets->GetResources(), size, view);
            canvasRenderer.Render(engine->ActiveScene(), assets->GetResources(), size);
            const double gameTime = engine->GetTime().GameTime();
            while (nextShot < shots.size() && gameTime + 1e-9 >= shots[nextShot].time) {
                std::string why;
                if (!window->SavePng(shots[nextShot].file, &why)) {
                    throw UsageError("--screenshot " + shots[nextShot].file + ": " + why);
                }
                ++nextShot;
            }
            window->Swap();

            if (options.seconds && gameTime + 1e-9 >= *options.seconds) {
                quit = true;
            }
            // The game asks for a frame rate; without vsync to hold it, wait
            // out the rest of the frame, unless measuring (--no-vsync).
            const int target = engine->GetTime().TargetFrameRate();
            if (options.vsync && target > 0) {
                const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) /
                                     static_cast<double>(ticksPerSecond);
                const double wait = 1.0 / target - spent;
                if (wait > 0.001) {
                    SDL_Delay(static_cast<Uint32>(wait * 1000.0));
                }
            }
        }
        engine->GetTrace().Flush();
        return ReportUnsavedProgress(*engine, err) ? 1 : 0;
    });
}

}  // namespace app
