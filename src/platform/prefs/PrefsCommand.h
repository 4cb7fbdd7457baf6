#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

// The "freezeshot prefs" tool: list | get KEY | set KEY int|float|string VALUE
// | delete KEY, run against the prefs file at prefsPath (the caller has taken
// off "prefs" and any "--prefs PATH"). Returns the exit code: 0 done, 1 the
// key is missing or the file could not be used, 2 bad usage or a value that
// does not parse as its type.
// `now` names a damaged file kept aside.
int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& prefsPath,
                    const std::function<std::tm()>& now, std::ostream& out, std::ostream& err);

}  // namespace platform
