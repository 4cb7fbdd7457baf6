#include "app/SimRunner.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/Runtime.h"
#include "app/ScriptHooks.h"
#include "app/ScriptPlayer.h"
#include "app/Story.h"
#include "app/Summary.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"

namespace app {

int RunSim(const Options& options, const char* argv0, std::ostream& err) {
    return ExitStatusOf(err, [&]() -> int {
        std::unique_ptr<platform::Engine> engine = BuildEngine(options, argv0, true);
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
        for (;;) {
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
