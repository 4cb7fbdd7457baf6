#include "app/CommandLine.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>

#include "app/BotRunner.h"
#include "platform/core/Clock.h"
#include "progression/PlayerPrefManager.h"

namespace app {
namespace {

const char* const kEmptyPrefs = "--prefs needs a path (or :memory: to keep nothing)";

// 19, 0.5: a number as short as it reads back, for messages.
std::string ShortNumber(double value) {
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

bool ParseSize(const std::string& text, Size& size) {
    static const std::regex pattern(R"(^([1-9][0-9]{1,4})x([1-9][0-9]{1,4})$)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern)) {
        return false;
    }
    size.width = std::stoi(match[1]);
    size.height = std::stoi(match[2]);
    return size.width <= 16384 && size.height <= 16384;
}

// Options whose text is checked after parsing, where they were given.
struct Checked {
    std::vector<CLI::Option*> prefs;
    std::vector<CLI::Option*> seeds;
    std::string seed;
};

bool Given(const std::vector<CLI::Option*>& options) {
    return std::any_of(options.begin(), options.end(), [](const CLI::Option* o) { return o->count() > 0; });
}

void AddCommon(CLI::App& cmd, Options& o, Checked& checked, const char* prefsHelp) {
    checked.prefs.push_back(cmd.add_option("--prefs", o.prefsPath, prefsHelp));
    cmd.add_option("--assets", o.assetsDir, "Assets folder");
    // As text: CLI11 would take 2^64 and above as the largest seed, or wrap -1.
    checked.seeds.push_back(cmd.add_option(
        "--seed", checked.seed, "Random seed, 0 to 2^64 - 1 (default: the clock in play, 1 in sim)"));
    cmd.add_option("--set", o.sets,
                   "Type.field=value, applied to every component of that type as it is created")
        ->take_all();
    cmd.add_flag("--dev", o.dev, "Developer commands: keys that drive the game scene");
    cmd.add_option("--log-level", o.logLevel,
                   "Console log level: debug, info, warning, error, off (debug also puts the "
                   "frame-by-frame lines in the trace)")
        ->check(CLI::IsMember({"debug", "info", "warning", "error", "off"}));
}

void AddAutomation(CLI::App& cmd, Options& o) {
    cmd.add_option("--seconds", o.seconds, "Stop after this much game time");
    cmd.add_option("--script", o.scriptFile, "Timed input, JSON lines");
    cmd.add_option("--start-scene", o.startScene, "Scene to start in (0 loading, 1 game, 2 tutorial)");
    cmd.add_option("--trace", o.traceFile, "Write the event trace here (- for standard output)");
}

}  // namespace

ParseResult ParseCommandLine(int argc, char** argv) {
    ParseResult result;
    Options& o = result.options;

    // The prefs tool takes its own words ("set level int -3" must not read as options).
    if (argc >= 2 && std::string(argv[1]) == "prefs") {
        o.mode = Mode::Prefs;
        for (int i = 2; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--prefs") {
                if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                    result.exitCode = 2;
                    result.message = kEmptyPrefs;
                    return result;
                }
                o.prefsPath = argv[++i];
            } else {
                o.prefsArgs.push_back(arg);
            }
        }
        return result;
    }

    CLI::App cli{"Freezeshot: a red-light, green-light sniper game"};
    cli.require_subcommand(0, 1);
    std::string windowSize;
    std::string screen;
    CLI::App* play = cli.add_subcommand("play", "Play in a window (the default)");
    play->add_option("--size", windowSize, "Window size WxH");
    play->add_flag("--fullscreen", o.fullscreen, "Start full screen");
    play->add_flag("!--no-vsync", o.vsync, "Do not wait for the display (for measuring)");
    play->add_option("--screenshot", o.screenshots, "T:FILE, a PNG of the window at game time T")->take_all();
    AddAutomation(*play, o);
    CLI::Option* playDt = play->add_option(
        "--dt", o.dt, "Fixed game-time step per frame in seconds, for tests (default: the clock's)");
    play->add_option("--record", o.recordFile,
                     "Record the session (every input, step and starting point) for sim --replay");
    const char* savedProgress =
        "Saved-progress file (default: the user's data folder; :memory: keeps nothing)";
    Checked checked;
    AddCommon(*play, o, checked, savedProgress);

    CLI::App* sim = cli.add_subcommand("sim", "Run headless with fixed steps");
    AddAutomation(*sim, o);
    sim->add_option("--frames", o.frames, "Stop after this many frames");
    sim->add_option("--levels", o.levels, "Stop once this many levels have been played");
    sim->add_option("--dt", o.dt, "Fixed step in seconds (default 1/60)");
    sim->add_option("--screen", screen, "Screen size WxH (default 1280x720)");
    sim->add_option("--summary", o.summaryFile, "Write the end-of-run summary here (- for standard output)");
    sim->add_option("--replay", o.replayFile, "Run a session recorded with play --record, to the same trace");
    std::string date;
    sim->add_option("--date", date,
                    "YYYY-MM-DD[THH:MM], the local date and time the game reads (default: 2025-01-01T12:00)");
    // A headless run must not depend on (or change) this machine's progress.
    sim->add_flag(
        "--story", o.story,
        "Tell the run in plain lines on standard output (the countdown, lights, runners, shots, outcome)");
    std::string skills;
    sim->add_flag("--bot", o.bot,
                  "Let the autoplayer play (with --levels), through the pointer as a player does");
    sim->add_option("--skill", skills, "Bot skill from 0 to 1, or a list such as 0,0.5,1 (default: 0,0.5,1)");
    sim->add_option("--jobs", o.jobs, "Bot levels played in this many processes at once (default 1)");
    sim->add_option("--report", o.reportPath, "Bot balance report: writes PATH.json and PATH.html");
    sim->add_option("--bot-map", o.botMap,
                    "Every bot session starts on this map (default: one map after another)");
    sim->add_option("--bot-gun", o.botGun,
                    "Every bot session's secondary gun (default: one gun of the catalogue after another)");
    AddCommon(*sim, o, checked,
              "Saved-progress file (default: none, progress is kept in memory; name a file to use a real "
              "save)");
    AddCommon(cli, o, checked, savedProgress);
    bool version = false;
    cli.add_flag("--version", version, "Print the version and the commit the program was built from");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.exitCode = 0;
        result.message = cli.help();
        return result;
    } catch (const CLI::CallForAllHelp&) {
        result.exitCode = 0;
        result.message = cli.help("", CLI::AppFormatMode::All);
        return result;
    } catch (const CLI::ParseError& e) {
        result.exitCode = 2;
        std::string what = e.what();
        result.message = what.substr(0, what.find('\n'));
        return result;
    }

    o.mode = sim->parsed() ? Mode::Sim : Mode::Play;
    o.fixedDt = playDt->count() > 0;
    if (version) {
        o.mode = Mode::Version;
        return result;
    }
    if (Given(checked.prefs) && o.prefsPath.empty()) {
        result.exitCode = 2;
        result.message = kEmptyPrefs;
        return result;
    }
    if (Given(checked.seeds)) {
        std::uint64_t seed = 0;
        const char* end = checked.seed.data() + checked.seed.size();
        const auto [stop, fault] = std::from_chars(checked.seed.data(), end, seed);
        if (checked.seed.empty() || fault != std::errc() || stop != end) {
            result.exitCode = 2;
            result.message =
                "--seed must be a whole number from 0 to 18446744073709551615; got '" + checked.seed + "'";
            return result;
        }
        o.seed = seed;
    }
    if (!windowSize.empty()) {
        Size size;
        if (!ParseSize(windowSize, size)) {
            result.exitCode = 2;
            result.message = "--size expects WxH, e.g. 1280x720; got '" + windowSize + "'";
            return result;
        }
        o.windowSize = size;
    }
    if (!screen.empty() && !ParseSize(screen, o.screen)) {
        result.exitCode = 2;
        result.message = "--screen expects WxH, e.g. 1280x720; got '" + screen + "'";
        return result;
    }
    if (!date.empty()) {
        o.date = platform::Clock::ParseMoment(date);
        if (!o.date) {
            result.exitCode = 2;
            result.message =
                "--date expects a real day as YYYY-MM-DD or YYYY-MM-DDTHH:MM; got '" + date + "'";
            return result;
        }
    }
    if (!o.replayFile.empty()) {
        // The recording says all of these; another value would not replay it.
        for (const char* name : {"--seconds", "--frames", "--levels", "--dt", "--script", "--screen",
                                 "--start-scene", "--date", "--seed", "--set", "--prefs", "--dev"}) {
            if (sim->get_option(name)->count() > 0 ||
                (cli.get_option_no_throw(name) != nullptr && cli.get_option_no_throw(name)->count() > 0)) {
                result.exitCode = 2;
                result.message = std::string(
                                     "--replay takes the steps, input, seed, date, scene, screen, --set "
                                     "values, --dev and saved progress from the recording; ") +
                                 name + " cannot be given with it";
                return result;
            }
        }
    }
    if (o.recordFile == "-") {
        result.exitCode = 2;
        result.message = "--record needs a file (standard output may carry the trace)";
        return result;
    }
    if (o.mode == Mode::Sim && !o.seconds && !o.frames && !o.levels && o.replayFile.empty()) {
        result.exitCode = 2;
        result.message = "sim needs --seconds, --frames or --levels to know when to stop";
        return result;
    }
    auto bad = [&result](const std::string& message) {
        result.exitCode = 2;
        result.message = message;
        return result;
    };
    if (o.seconds && !(std::isfinite(*o.seconds) && *o.seconds > 0.0)) {
        return bad("--seconds must be a number of seconds above 0");
    }
    if (o.frames && (*o.frames < 1 || *o.frames > kMaxFrames)) {
        return bad("--frames must be 1 or more, and at most " + std::to_string(kMaxFrames));
    }
    if (o.story && o.traceFile == "-") {
        return bad("--story and --trace - would both write to standard output; give --trace a file");
    }
    if (o.levels && *o.levels < 1) {
        return bad("--levels must be 1 or more");
    }
    if (!(o.dt >= 1e-4 && o.dt <= 1.0)) {
        return bad("--dt must be from 0.0001 to 1 second");
    }
    if (o.startScene < 0) {
        return bad("--start-scene must be 0 or more");
    }
    if (!skills.empty()) {
        std::stringstream list(skills);
        std::string item;
        while (std::getline(list, item, ',')) {
            double value = -1.0;
            const char* end = item.data() + item.size();
            const auto [stop, fault] = std::from_chars(item.data(), end, value);
            if (item.empty() || fault != std::errc() || stop != end || !(value >= 0.0 && value <= 1.0)) {
                return bad("--skill takes numbers from 0 to 1, separated by commas; got '" + skills + "'");
            }
            o.botSkills.push_back(value);
        }
        if (o.botSkills.empty() || skills.back() == ',') {
            return bad("--skill takes numbers from 0 to 1, separated by commas; got '" + skills + "'");
        }
    }
    const bool botOnly =
        !skills.empty() || o.jobs != 1 || !o.reportPath.empty() || o.botMap || !o.botGun.empty();
    if (botOnly && !o.bot) {
        return bad("--skill, --jobs, --report, --bot-map and --bot-gun go with --bot");
    }
    if (o.bot) {
        if (!o.levels) {
            return bad("--bot needs --levels, the number of levels for each skill");
        }
        if (*o.levels > kMaxBotLevels) {
            return bad("--levels with --bot must be at most " + std::to_string(kMaxBotLevels));
        }
        if (!o.scriptFile.empty()) {
            return bad("--bot plays by itself; it cannot follow a --script too");
        }
        if (o.jobs < 1 || o.jobs > kMaxJobs) {
            return bad("--jobs must be from 1 to " + std::to_string(kMaxJobs));
        }
        if (o.jobs > 1 && (!o.traceFile.empty() || o.story)) {
            return bad("--trace and --story need --jobs 1: one process writes them");
        }
        if (!o.summaryFile.empty()) {
            return bad("--bot writes a --report, not a --summary");
        }
        if (Given(checked.prefs)) {
            return bad("--bot plays every session from a fresh save in memory; it takes no --prefs");
        }
        // Checked here: a session would otherwise play another map or gun
        // than the report says it did.
        if (o.botMap && (*o.botMap < 0 || *o.botMap >= kBotMapCount)) {
            return bad("--bot-map must be a map from 0 to " + std::to_string(kBotMapCount - 1) + "; got " +
                       std::to_string(*o.botMap));
        }
        const auto& guns = game::PlayerPrefManager::kGunNames;
        if (!o.botGun.empty() && std::find(guns.begin(), guns.end(), o.botGun) == guns.end()) {
            std::string names;
            for (const char* gun : guns) {
                names += std::string(names.empty() ? "" : ", ") + gun;
            }
            return bad("--bot-gun must be one of the guns (" + names + "); got '" + o.botGun + "'");
        }
    }
    for (const std::string& shot : o.screenshots) {
        const auto colon = shot.find(':');
        if (colon == std::string::npos || colon == 0 || colon + 1 == shot.size()) {
            result.exitCode = 2;
            result.message = "--screenshot expects T:FILE, got '" + shot + "'";
            return result;
        }
        // A picture the run would end before: refused now, not silently missing.
        char* end = nullptr;
        const std::string time = shot.substr(0, colon);
        const double at = std::strtod(time.c_str(), &end);
        if (o.seconds && *end == '\0' && at > *o.seconds) {
            return bad("--screenshot " + shot + ": the run ends before it, at --seconds " +
                       ShortNumber(*o.seconds));
        }
        // Found now, not once the game has run to T.
        const std::filesystem::path folder = std::filesystem::path(shot.substr(colon + 1)).parent_path();
        std::error_code ec;
        if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) {
            return bad("--screenshot " + shot + ": there is no folder " + folder.string());
        }
    }
    return result;
}

}  // namespace app
