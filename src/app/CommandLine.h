#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace app {

enum class Mode { Play, Sim, Prefs, Help, Version };

struct Size {
    int width = 0;
    int height = 0;
};

// Everything the command line can say. Parsing checks shapes and ranges;
// whether a scene number or a --set name exists is checked once the assets
// and the component registry are known.
struct Options {
    Mode mode = Mode::Play;
    // play
    std::optional<Size> windowSize;
    bool fullscreen = false;
    bool vsync = true;
    std::vector<std::string> screenshots;  // "T:FILE"
    // sim (and play automation)
    std::optional<double> seconds;
    std::optional<std::int64_t> frames;
    std::optional<int> levels;
    double dt = 1.0 / 60.0;
    bool fixedDt = false;  // play: --dt given, every frame steps dt, whatever the clock says
    std::string scriptFile;
    Size screen{1280, 720};
    int startScene = 0;
    std::string traceFile;
    std::string summaryFile;
    bool story = false;           // sim: tell the run in plain lines on standard output
    std::optional<std::tm> date;  // sim: the clock's moment (default: a fixed one)
    // sim --bot: the autoplayer and its balance report
    bool bot = false;
    std::vector<double> botSkills;  // each from 0 to 1
    int jobs = 1;
    std::string reportPath;     // PATH.json and PATH.html
    std::optional<int> botMap;  // every session starts on this map
    std::string botGun;         // every session's secondary gun
    std::string recordFile;     // play: the session's input, for sim --replay
    std::string replayFile;     // sim: a recorded session, run again
    // common
    // Empty: the user's data folder in play, a store in memory in sim;
    // ":memory:" keeps nothing.
    std::string prefsPath;
    std::string assetsDir;
    std::optional<std::uint64_t> seed;
    std::vector<std::string> sets;
    std::string logLevel = "warning";
    bool dev = false;  // the developer commands in the game scene
    // prefs tool
    std::vector<std::string> prefsArgs;
    std::string helpText;
};

// The longest run `sim --frames` takes: about 19 days of game time at 60
// steps a second, far beyond any test or balance run.
inline constexpr std::int64_t kMaxFrames = 100'000'000;
// Far beyond a balance run, and a bound on what one command can ask for.
inline constexpr int kMaxBotLevels = 1'000'000;
inline constexpr int kMaxJobs = 256;

struct ParseResult {
    Options options;
    int exitCode = -1;  // >= 0: stop with this code (after printing `message`)
    std::string message;
};

ParseResult ParseCommandLine(int argc, char** argv);

}  // namespace app
