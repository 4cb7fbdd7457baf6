#include "app/SimRunner.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/Recording.h"
#include "app/Runtime.h"
#include "app/ScopeExit.h"
#include "app/ScriptHooks.h"
#include "app/ScriptPlayer.h"
#include "app/Story.h"
#include "app/Summary.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/MemoryPrefsStore.h"

namespace app {

namespace {

// A recorded session's starting point in place of the command line's, and
// its saved progress as a store in memory (a replay never touches a save).
// Refused, in one line, when these assets are not the ones it was made with.
std::unique_ptr<platform::PrefsStore> StartFromRecording(const Recording& recording, Options& options,
                                                         const char* argv0) {
    const std::filesystem::path assets = AssetsDirOf(options, argv0);
    const std::string difference = recording.assets.Difference(platform::AssetsDigest::Of(assets));
    if (!difference.empty()) {
        throw UsageError("recording " + options.replayFile + " was made with other assets than " +
                         assets.string() + ": " + difference +
                         "; replay it with the assets it was made with (--assets DIR)");
    }
    options.seed = recording.seed;
    options.date = platform::Clock::ParseMoment(recording.date);
    options.startScene = recording.startScene;
    options.sets = recording.sets;
    options.dev = recording.dev;
    auto prefs = std::make_unique<platform::MemoryPrefsStore>();
    for (const platform::PrefEntry& entry : recording.prefs) {
        prefs->Set(entry);
    }
    return prefs;
}

}  // namespace

int RunSim(const Options& given, const char* argv0, std::ostream& err) {
    return ExitStatusOf(err, [&]() -> int {
        Options options = given;
        std::optional<Recording> replay;
        std::unique_ptr<platform::PrefsStore> replayPrefs;
        if (!options.replayFile.empty()) {
            replay = Recording::Load(options.replayFile);
            replayPrefs = StartFromRecording(*replay, options, argv0);
        }
        std::unique_ptr<platform::Engine> engine =
            BuildEngine(options, argv0, true, {}, std::move(replayPrefs));
        if (replay) {
            engine->SetScreenSize(replay->screen);
            engine->SetDevices({replay->touchScreen, replay->rumble});
        }
        std::unique_ptr<std::ostream> traceFile;
        std::ostream* trace = nullptr;
        if (!options.traceFile.empty()) {
            traceFile = OpenOutput(options.traceFile, "--trace");
            trace = traceFile ? traceFile.get() : &std::cout;
            engine->GetTrace().SetSink(trace);
        }
        // The trace is still written, whoever else hears it.
        Story story(std::cout);
        LevelCounter levels;
        if (options.story || options.levels) {
            engine->GetTrace().SetListener([&](const platform::TraceEvent& event) {
                levels.Hear(event);
                if (options.story) {
                    story.Hear(event);
                }
            });
        }
        // The listener reads the story and the counter, which go before the engine does.
        const ScopeExit unhook([&engine] { engine->GetTrace().SetListener(nullptr); });
        // Standard output may take the trace, the story and the summary; a
        // loss on any is found after every frame, not hours later.
        auto checkOutputs = [&] {
            if (trace != nullptr) {
                CheckWritten(*trace, options.traceFile, "--trace");
            }
            if (options.story) {
                CheckWritten(std::cout, "-", "--story");
            }
        };
        ScriptPlayer* player = nullptr;
        if (!options.scriptFile.empty()) {
            player = engine->AddSystem(std::make_unique<ScriptPlayer>(ScriptPlayer::Load(options.scriptFile),
                                                                      MakeScriptHooks(), options.scriptFile));
        }
        StartScene(*engine, options.startScene);
        engine->GetTrace().Flush();
        StopOnDataFailure(*engine);
        checkOutputs();

        // Without --seconds or --frames, --levels still ends: an hour of game time per level at most.
        const double secondsCap = options.seconds  ? *options.seconds
                                  : options.levels ? 3600.0 * *options.levels
                                                   : 0.0;
        // A replay feeds each frame what the session's snapshot took in,
        // where the window's events would have been, and takes its step.
        auto* input = engine->GetSystem<platform::Input>();
        for (std::size_t next = 0; replay && next < replay->frames.size(); ++next) {
            const Recording::Frame& frame = replay->frames[next];
            if (frame.screen) {
                engine->SetScreenSize(*frame.screen);
            }
            for (const platform::InputEvent& event : frame.input) {
                input->Feed(event);
            }
            engine->Frame(frame.dt);
            StopOnDataFailure(*engine);
            checkOutputs();
        }
        while (!replay) {
            const auto& time = engine->GetTime();
            if (options.frames && time.FrameCount() >= *options.frames) {
                break;
            }
            if ((options.seconds || (!options.frames && options.levels)) &&
                time.GameTime() + 1e-9 >= secondsCap) {
                break;
            }
            if (options.levels && levels.Ended() >= *options.levels) {
                break;
            }
            if (engine->QuitRequested()) {
                break;
            }
            // Game time stands still while paused: with no script input left
            // that could resume it, --seconds (or the next level) would never come.
            if (!options.frames && engine->Paused() && engine->PauseRequested() &&
                (player == nullptr || player->WaitsForGameTime(*engine))) {
                engine->GetLog().Warning("The game is paused and the script has no input left to resume it");
                engine->GetTrace().Flush();
                break;
            }
            engine->Frame(options.dt);
            StopOnDataFailure(*engine);
            checkOutputs();
        }

        if (!options.summaryFile.empty()) {
            auto summaryFile = OpenOutput(options.summaryFile, "--summary");
            std::ostream& out = summaryFile ? *summaryFile : std::cout;
            out << platform::JsonText(MakeSummary(*engine), 2) << '\n';
            CheckWritten(out, options.summaryFile, "--summary");
        }
        return ReportUnsavedProgress(*engine, err) ? 1 : 0;
    });
}

}  // namespace app
