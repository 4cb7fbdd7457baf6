#include "app/Runtime.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <string>

#include "app/ScriptPlayer.h"
#include "level/GameComponents.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/CoreComponents.h"
#include "platform/input/Input.h"
#include "platform/navigation/NavigationComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RegisterPhysicsComponents.h"
#include "platform/prefs/DefaultPrefsPath.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "platform/prefs/SqlitePrefsStore.h"
#include "platform/render/components/RenderComponents.h"
#include "platform/services/Services.h"
#include "platform/tween/TweenComponents.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/UiPointerSystem.h"
#include "presentation/PlayerSettings.h"

namespace app {

using platform::Engine;

void RegisterAllComponents() {
    // The flag outlives the call, so building a second engine in the same process returns here and
    // registers no type twice.
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    platform::RegisterCoreComponents();
    platform::RegisterUiComponents();
    platform::RegisterTweenComponents();
    platform::RegisterAnimationComponents();
    platform::RegisterAudioComponents();
    platform::RegisterPhysicsComponents();
    platform::RegisterNavigationComponents();
    platform::RegisterRenderComponents();
    game::RegisterGameComponents();
}

namespace {

// The scene the developer commands are added to.
constexpr int kGameScene = 1;

// The file the prefs live in, or none for the in-memory store.
std::optional<std::filesystem::path> PrefsFile(const Options& options) {
    if (options.prefsPath == ":memory:" || (options.prefsPath.empty() && options.mode == Mode::Sim)) {
        return std::nullopt;
    }
    return options.prefsPath.empty() ? platform::DefaultPrefsPath()
                                     : std::filesystem::path(options.prefsPath);
}

std::unique_ptr<platform::PrefsStore> OpenPrefs(const Options& options, Engine& engine) {
    const auto file = PrefsFile(options);
    if (!file) {
        return std::make_unique<platform::MemoryPrefsStore>();
    }
    // The store keeps its warning callback for as long as it lives (the
    // engine owns both it and the log), so what the callback writes to must
    // live as long: the last line is shared, not a local of this function.
    auto lastWarning = std::make_shared<std::string>();
    // A run of the game is a launch: the store as found becomes a backup.
    auto store = platform::SqlitePrefsStore::Open(
        *file,
        [&engine, lastWarning](const std::string& line) {
            *lastWarning = line;
            engine.GetLog().Warning(line);
        },
        [&engine] { return engine.GetClock().LocalNow(); }, true);
    if (!store) {
        engine.GetLog().Warning("Playing without saving: no prefs store at " + file->string());
        auto memory = std::make_unique<platform::MemoryPrefsStore>();
        memory->NoteSaveProblem(*lastWarning);
        return memory;
    }
    return store;
}

// --set may name a component type or the settings of a platform service.
void CheckOverrides(const platform::ComponentOverrides& overrides) {
    const auto& registry = platform::ComponentRegistry::Instance();
    const auto services = platform::Services::SettingsFields();
    for (const auto& entry : overrides.Entries()) {
        const std::string what = "--set " + entry.type + "." + entry.field + ": ";
        const auto service = services.find(entry.type);
        if (!registry.Has(entry.type) && service == services.end()) {
            throw UsageError(what + "no component type named '" + entry.type + "'");
        }
        const auto fields = service != services.end() ? service->second : registry.FieldsOf(entry.type);
        if (std::find(fields.begin(), fields.end(), entry.field) == fields.end()) {
            throw UsageError(what + entry.type + " has no field '" + entry.field + "'");
        }
    }
    // Each value is tried on a blank one of its type, so one that does not
    // fit stops the run here instead of being skipped on every component.
    for (const auto& entry : overrides.Entries()) {
        platform::ComponentOverrides one;
        one.Add(entry);
        try {
            if (auto blank = registry.Create(entry.type)) {
                one.Check(*blank);
            } else {
                platform::Services::CheckSettingsOverrides(one);
            }
        } catch (const platform::DataError& e) {
            const std::string value =
                entry.value.is_string() ? entry.value.get<std::string>() : platform::JsonText(entry.value);
            throw UsageError("--set " + entry.type + "." + entry.field + "=" + value + ": " + e.Problem());
        }
    }
}

}  // namespace

std::filesystem::path AssetsDirOf(const Options& options, const char* argv0) {
    if (auto found = platform::Resources::FindAssetsDir(options.assetsDir, argv0)) {
        return *found;
    }
    std::string looked;
    for (const auto& candidate : platform::Resources::AssetsCandidates(argv0)) {
        looked += (looked.empty() ? "" : ", ") + candidate.string();
    }
    throw UsageError("no assets beside the program (looked in " + looked + "); name them with --assets DIR");
}

// The specific handlers must stay above std::exception: UsageError and ScriptError derive from it,
// so the general handler would otherwise take them and report bad input as an internal failure
// with status 1.
int ExitStatusOf(std::ostream& err, const std::function<int()>& body) {
    try {
        return body();
    } catch (const UsageError& e) {
        err << "freezeshot: " << e.what() << '\n';
        return 2;
    } catch (const ScriptError& e) {
        err << "freezeshot: " << e.what() << '\n';
        return 2;
    } catch (const platform::DataError& e) {
        err << "freezeshot: " << e.what() << '\n';
        return 2;
    } catch (const std::exception& e) {
        err << "freezeshot: internal failure: " << e.what() << '\n';
        return 1;
    }
}

std::unique_ptr<std::ostream> OpenOutput(const std::string& name, const char* what) {
    if (name == "-") {
        return nullptr;
    }
    // Binary mode keeps each '\n' a single byte on every platform, so the same run writes the same
    // bytes.
    auto file = std::make_unique<std::ofstream>(name, std::ios::binary | std::ios::trunc);
    if (!*file) {
        throw UsageError(std::string(what) + " " + name + ": cannot be written");
    }
    return file;
}

void CheckWritten(std::ostream& out, const std::string& name, const char* what) {
    out.flush();
    if (!out) {
        throw UsageError(std::string(what) + " " + name + ": could not be written in full");
    }
}

void StopOnDataFailure(const Engine& engine) {
    if (engine.DataFailure()) {
        throw UsageError(*engine.DataFailure());
    }
}

std::unique_ptr<Engine> BuildEngine(const Options& options, const char* argv0, bool headless,
                                    const AudioBackendFactory& makeAudioBackend,
                                    std::unique_ptr<platform::PrefsStore> prefs) {
    RegisterAllComponents();
    std::uint64_t seed = 1;
    if (options.seed) {
        seed = *options.seed;
    } else if (!headless) {
        seed = platform::Clock::SystemSeed();
    }
    auto engine = std::make_unique<Engine>(seed);
    // A window shows the player's own day; a headless run a fixed one, so
    // its trace is the same whenever it runs.
    if (!headless) {
        engine->SetClock(platform::Clock::System());
    } else if (options.date) {
        engine->SetClock(platform::Clock::Fixed(*options.date));
    }
    platform::LogLevel level = platform::LogLevel::Warning;
    platform::Log::ParseLevel(options.logLevel, level);
    engine->GetLog().SetConsoleLevel(level);
    // Asking for the frame-by-frame lines asks for them in the trace too.
    engine->GetLog().SetTraceDebug(level == platform::LogLevel::Debug);
    engine->SetScreenSize(platform::Vec2(options.screen.width, options.screen.height));

    for (const std::string& set : options.sets) {
        std::string error;
        if (!engine->Overrides().Parse(set, error)) {
            throw UsageError(error);
        }
    }
    CheckOverrides(engine->Overrides());

    engine->SetPrefs(prefs ? std::move(prefs) : OpenPrefs(options, *engine));
    engine->AddSystem(std::make_unique<platform::Input>());
    engine->AddSystem(std::make_unique<platform::UiPointerSystem>());
    engine->AddSystem(std::make_unique<platform::NavigationSystem>());
    auto* physics = engine->AddSystem(std::make_unique<platform::PhysicsSystem>());
    auto* assets = engine->AddSystem(std::make_unique<platform::Assets>(AssetsDirOf(options, argv0)));
    try {
        assets->RegisterScenes(*engine);
        if (options.dev) {
            // Only a developer's run carries the key commands (and the figure
            // they knock down): a player's Space never reloads the level.
            engine->Scenes().AddToScene(kGameScene, [assets](platform::Scene& scene) {
                if (assets->Instantiate(scene, "templates/DevTool") == nullptr) {
                    throw platform::DataError("templates/DevTool.json", "",
                                              "the developer tools are missing");
                }
            });
        }
        const auto physicsFile = assets->GetResources().AssetsDir() / "physics.json";
        if (std::filesystem::exists(physicsFile)) {
            physics->LoadSettings(physicsFile);
        }
        // Clip lengths come from the recipes in both modes, so a one-shot ends
        // on the same frame with sound or without.
        const platform::SoundBank sounds(assets->GetResources().AssetsDir() / "sounds");
        auto* audio = engine->AddSystem(std::make_unique<platform::AudioSystem>(
            *engine, makeAudioBackend ? makeAudioBackend(*engine, sounds) : nullptr));
        sounds.FillLengths(audio->Clips());
        // Analytics and attribution keep their events beside the saved
        // progress; a run playing without saving (its path refused, say a
        // device or a FIFO) makes nothing beside that path either.
        const auto prefsFile = PrefsFile(options);
        std::optional<std::filesystem::path> dataFolder;
        if (prefsFile && dynamic_cast<const platform::SqlitePrefsStore*>(&engine->GetPrefs()) != nullptr) {
            dataFolder =
                prefsFile->parent_path().empty() ? std::filesystem::path(".") : prefsFile->parent_path();
        }
        const auto settingsFile = assets->GetResources().AssetsDir() / "settings.json";
        engine->AddSystem(platform::Services::CreateLocal(
            *engine, platform::Services::ReadSettingsFile(settingsFile), dataFolder, settingsFile.string()));
    } catch (const platform::DataError& e) {
        throw UsageError(e.what());
    }
    // The player's sound, haptics and window settings, before anything plays
    // (a bad stored one is put right here, once, with a warning).
    game::PlayerSettings::Load(engine->GetPrefs(), engine->GetLog()).Apply(*engine);
    return engine;
}

bool ReportUnsavedProgress(Engine& engine, std::ostream& err) {
    const std::string& problem = engine.GetPrefs().SaveProblem();
    if (problem.empty()) {
        return false;
    }
    err << "freezeshot: progress was not saved (" << problem << ")\n";
    return true;
}

void StartScene(Engine& engine, int buildIndex) {
    // Scene numbers start at 0, so with three scenes the message offers 0 to 2.
    if (!engine.Scenes().HasScene(buildIndex)) {
        throw UsageError("--start-scene " + std::to_string(buildIndex) + ": the build has scenes 0 to " +
                         std::to_string(engine.Scenes().SceneCount() - 1));
    }
    // The loading scene starts the outside services for the whole run; a run
    // that skips it starts them here, or the level's analytics would go unsent.
    if (buildIndex != 0) {
        if (auto* services = engine.GetSystem<platform::Services>()) {
            services->Analytics().Initialize();
        }
    }
    // A broken scene file is the user's input too, so it leaves as UsageError like a bad scene
    // number.
    try {
        engine.Scenes().LoadSceneNow(buildIndex);
    } catch (const platform::DataError& e) {
        throw UsageError(e.what());
    }
}

}  // namespace app
