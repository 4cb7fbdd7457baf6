#include <csignal>
#include <cstdio>
#include <iostream>

#include "app/BuildVersion.h"
#include "app/CommandLine.h"
#ifdef FREEZESHOT_HAS_WINDOW
#include "app/PlayRunner.h"
#endif
#include "app/BotRunner.h"
#include "app/SimRunner.h"
#include "platform/core/Clock.h"
#include "platform/prefs/DefaultPrefsPath.h"
#include "platform/prefs/PrefsCommand.h"
#include "presentation/PlayerSettings.h"
#include "progression/PlayerPrefManager.h"

namespace {

// The types the game reads its keys as, for the prefs tool to hold hand
// edits to.
platform::KnownPrefTypes GameKeyTypes() {
    platform::KnownPrefTypes types;
    for (const platform::PrefEntry& entry : game::PlayerPrefManager::FirstRunValues()) {
        types.emplace(entry.key, entry.Type());
    }
    for (const platform::PrefEntry& entry : game::PlayerSettings::Defaults()) {
        types.emplace(entry.key, entry.Type());
    }
    return types;
}

// Standard output is what most commands answer with (prefs list, the bot's
// account, --version, --story): an answer lost to a full disk must not end
// with success. A run that failed already keeps its own status and line.
int CheckStandardOutput(int status) {
    std::cout.flush();
    const bool lost = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    if (!lost || status != 0) {
        return status;
    }
    std::cerr << "freezeshot: standard output could not be written in full\n";
    return 2;
}

int Run(int argc, char** argv);

}  // namespace

int main(int argc, char** argv) {
    // A write past a file size limit (ulimit -f) would otherwise kill the
    // process; ignored, it fails with EFBIG and is reported as a failed save.
    std::signal(SIGXFSZ, SIG_IGN);
    return CheckStandardOutput(Run(argc, argv));
}

namespace {

int Run(int argc, char** argv) {
    app::ParseResult parsed = app::ParseCommandLine(argc, argv);
    if (parsed.exitCode >= 0) {
        (parsed.exitCode == 0 ? std::cout : std::cerr)
            << (parsed.exitCode == 0 ? "" : "freezeshot: ") << parsed.message << '\n';
        return parsed.exitCode;
    }
    const app::Options& options = parsed.options;
    switch (options.mode) {
        case app::Mode::Prefs: {
            const std::filesystem::path path = options.prefsPath.empty()
                                                   ? platform::DefaultPrefsPath()
                                                   : std::filesystem::path(options.prefsPath);
            const platform::Clock clock = platform::Clock::System();
            return platform::RunPrefsCommand(
                options.prefsArgs, path, [&clock] { return clock.LocalNow(); }, std::cout, std::cerr,
                GameKeyTypes());
        }
        case app::Mode::Version:
            std::cout << "freezeshot " << app::BuildVersion() << " (commit " << app::BuildCommit() << ")\n";
            return 0;
        case app::Mode::Sim:
            return options.bot ? app::RunBot(options, argv[0], std::cerr)
                               : app::RunSim(options, argv[0], std::cerr);
        case app::Mode::Play:
        case app::Mode::Help:
#ifdef FREEZESHOT_HAS_WINDOW
            return app::RunPlay(options, argv[0], std::cerr);
#else
            std::cerr << "freezeshot: this build has no window (it was built without OpenGL); run the game "
                         "headless with `freezeshot sim --seconds 30 --trace -`\n";
            return 2;
#endif
    }
    return 1;
}

}  // namespace
