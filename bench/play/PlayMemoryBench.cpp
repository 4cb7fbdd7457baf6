#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "ShortMode.h"
#include "platform/prefs/SqlitePrefsStore.h"

extern char** environ;

namespace {

// Resident memory of a running process in MB, 0 once it is gone.
double ResidentMb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

// The windowed game as a player runs it, in a process of its own so
// nothing of the benchmark's own GL context, threads or heap is counted:
// the last map (60 contestants) at 1280 x 720, started by tapping the start
// button, played for some seconds of game time without vsync. Reports the
// peak resident memory (the kernel's count for the child) and the resident
// memory late in the run. Run with SDL_VIDEODRIVER=offscreen and
// LP_NUM_THREADS=2 for the figure the game is held to (under 150 MB).
void BM_PlayMemory(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto dir =
        std::filesystem::temp_directory_path() / ("freezeshot-play-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string prefs = (dir / "prefs.sqlite").string();
    const std::string script = (dir / "script.jsonl").string();
    {
        std::ofstream out(script);
        // The start button is on the game scene's start screen, once the
        // loading scene has had its 3.5 seconds.
        out << R"({"t":5,"op":"tap","widget":"StartBtn"})" << '\n';
        if (state.range(1) != 0) {
            // Scoped in over the crowd for the rest of the run, as a player aims.
            const double pressAt = std::min(11.0, static_cast<double>(state.range(0)) - 1.0);
            out << R"({"t":)" << pressAt << R"(,"op":"press","x":0.5,"y":0.5})" << '\n';
        }
    }
    const std::string seconds = std::to_string(state.range(0));
    const std::vector<std::string> args = {FREEZESHOT_PLAY_EXE,
                                           "play",
                                           "--no-vsync",
                                           "--size",
                                           "1280x720",
                                           "--seed",
                                           "3",
                                           "--seconds",
                                           seconds,
                                           "--prefs",
                                           prefs,
                                           "--script",
                                           script,
                                           "--assets",
                                           FREEZESHOT_BENCH_ASSETS,
                                           "--log-level",
                                           "off"};
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);

    double peakMb = 0.0;
    double lateMb = 0.0;
    for (auto _ : state) {
        std::filesystem::remove(prefs);
        if (auto store = platform::SqlitePrefsStore::Open(
                prefs, [](const std::string&) {}, [] { return std::tm{}; })) {
            store->SetInt("currentMap", 5);
        } else {
            state.SkipWithError("cannot write the prefs file");
            break;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
            posix_spawn_file_actions_destroy(&actions);
            state.SkipWithError("cannot start the game");
            break;
        }
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        rusage usage{};
        while (wait4(pid, &status, WNOHANG, &usage) == 0) {
            if (const double mb = ResidentMb(pid); mb > 0.0) {
                lateMb = mb;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the game failed (is there a display or SDL_VIDEODRIVER=offscreen?)");
            break;
        }
        peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    }
    std::filesystem::remove_all(dir);
    state.counters["peak_rss_mb"] = peakMb;
    state.counters["rss_mb"] = lateMb;
}
// Seconds of play, from the start of the loading scene (a few in the
// short mode); 1 to hold the scope up from six seconds after the start
// button on.
BENCHMARK(BM_PlayMemory)
    ->ArgsProduct({{bench::Short() ? 7 : 19}, {0, 1}})
    ->ArgNames({"seconds", "scoped"})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
