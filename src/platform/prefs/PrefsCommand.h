#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/prefs/PrefsStore.h"

namespace platform {

// The keys the program reads, with the type it reads each as: set refuses
// to store one of them as another type (the program would read its default).
using KnownPrefTypes = std::map<std::string, PrefType>;

// The "freezeshot prefs" tool: list | get KEY | set KEY int|float|string VALUE
// | delete KEY | backups | restore N, run against the prefs file at prefsPath
// (the caller has taken off "prefs" and any "--prefs PATH"). Returns the exit
// code: 0 done, 1 the key or backup is missing or the file could not be used
// or written, 2 bad usage, a value that does not parse as its type, or a
// known key given another type. `now` names a damaged file kept aside.
int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& prefsPath,
                    const std::function<std::tm()>& now, std::ostream& out, std::ostream& err,
                    const KnownPrefTypes& known = {});

}  // namespace platform
