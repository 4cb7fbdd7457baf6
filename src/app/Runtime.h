#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "platform/prefs/PrefsStore.h"

namespace platform {
class AudioBackend;
class Engine;
class SoundBank;
}  // namespace platform

namespace app {

// Thrown for bad input found while setting up (a scene file, a --set name):
// the program stops with exit status 2 and this one-line reason.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output file named on the command line: null for "-" (standard output),
// else the file, created empty. Throws UsageError naming `what` (the option).
std::unique_ptr<std::ostream> OpenOutput(const std::string& name, const char* what);

// Throws UsageError naming `what` (the option) and the file when what was
// written to `out` did not all get there (a full disk, /dev/full).
void CheckWritten(std::ostream& out, const std::string& name, const char* what);

// Bad data met during a frame (a map that would not build): throws
// UsageError with its file, place and problem, once the frame is over.
void StopOnDataFailure(const platform::Engine& engine);

// Runs a command's body and turns what it throws into the exit status and
// one line on `err`: 2 for bad usage or bad input (the command line, a
// script, a data file), 1 for an internal failure.
int ExitStatusOf(std::ostream& err, const std::function<int()>& body);

// The assets folder: --assets, else the one found beside the program
// (Resources::FindAssetsDir); throws UsageError saying where it looked.
std::filesystem::path AssetsDirOf(const Options& options, const char* argv0);

// Registers every component type of the platform and the game (once).
void RegisterAllComponents();

// The sound device of a windowed run, made from the game's clip recipes;
// null (or no factory) plays silently.
using AudioBackendFactory =
    std::function<std::unique_ptr<platform::AudioBackend>(platform::Engine&, const platform::SoundBank&)>;

// The engine with every headless service: input, assets and scenes, the
// prefs store, the --set overrides, physics, navigation, audio, services.
// The windowed run adds its backends on top. Throws UsageError.
// A replay hands over its saved progress as `prefs`, used in place of the
// store the options name.
std::unique_ptr<platform::Engine> BuildEngine(const Options& options, const char* argv0, bool headless,
                                              const AudioBackendFactory& makeAudioBackend = {},
                                              std::unique_ptr<platform::PrefsStore> prefs = nullptr);

// At the end of a run whose prefs file was not written (it could not be
// opened, or a set failed): says so on err in one line and returns true, so
// the run can end with a failure status.
bool ReportUnsavedProgress(platform::Engine& engine, std::ostream& err);

// Starts the first scene (throws UsageError for a bad scene number or file).
void StartScene(platform::Engine& engine, int buildIndex);

}  // namespace app
