#include "app/SimRunner.h"

#include <fstream>
#include <iostream>
#include <memory>

#include "app/Runtime.h"
#include "app/ScriptHooks.h"
#include "app/ScriptPlayer.h"
#include "app/Summary.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"

namespace app {
namespace {

// A level is one load of the game scene; --levels N stops when the N-th has
// given way to the next load (or to another scene).
class LevelCounter {
public:
    void Observe(platform::Engine& engine) {
        const int scene = engine.ActiveScene().BuildIndex();
        const void* identity = &engine.ActiveScene();
        if (identity != _lastScene) {
            if (_inLevel) {
                ++_played;
            }
            _inLevel = scene == 1;
            _lastScene = identity;
        }
    }
    int Played() const { return _played; }

private:
    const void* _lastScene = nullptr;
    bool _inLevel = false;
    int _played = 0;
};

}  // namespace

int RunSim(const Options& options, const char* argv0, std::ostream& err) {
    return ExitStatusOf(err, [&]() -> int {
        std::unique_ptr<platform::Engine> engine = BuildEngine(options, argv0, true);
        std::unique_ptr<std::ostream> traceFile;
        if (!options.traceFile.empty()) {
            traceFile = OpenOutput(options.traceFile, "--trace");
            engine->GetTrace().SetSink(traceFile ? traceFile.get() : &std::cout);
        }
        ScriptPlayer* player = nullptr;
        if (!options.scriptFile.empty()) {
            player = engine->AddSystem(std::make_unique<ScriptPlayer>(ScriptPlayer::Load(options.scriptFile),
                                                                      MakeScriptHooks(), options.scriptFile));
        }
        StartScene(*engine, options.startScene);
        engine->GetTrace().Flush();

        LevelCounter levels;
        levels.Observe(*engine);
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
            if (options.levels && levels.Played() >= *options.levels) {
                break;
            }
            engine->Frame(options.dt);
            levels.Observe(*engine);
        }
        (void)player;

        if (!options.summaryFile.empty()) {
            auto summaryFile = OpenOutput(options.summaryFile, "--summary");
            std::ostream& out = summaryFile ? *summaryFile : std::cout;
            out << MakeSummary(*engine).dump(2) << '\n';
        }
        return ReportUnsavedProgress(*engine, err) ? 1 : 0;
    });
}

}  // namespace app
