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
// code: 0 done (also `backups` with none to list), 1 the key or backup is
// missing, the file could not be used or written, or a restore was refused
// because a game is using the save, 2 bad usage, a value that does not parse
// as its type, a known key given another type, or a backup number outside 1
// to SqlitePrefsStore::kBackupCount. Only set and restore make a store where
// there is none; the other commands read a missing store as empty. `now`
// names a damaged file kept aside.
int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& prefsPath,
                    const std::function<std::tm()>& now, std::ostream& out, std::ostream& err,
                    const KnownPrefTypes& known = {});

}  // namespace platform
