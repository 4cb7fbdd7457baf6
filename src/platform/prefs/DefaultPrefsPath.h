#pragma once

#include <filesystem>

namespace platform {

// Where the game keeps its prefs file: $XDG_DATA_HOME/freezeshot/prefs.sqlite,
// else ~/.local/share/freezeshot/prefs.sqlite, else prefs.sqlite in the
// current directory when HOME is unset.
std::filesystem::path DefaultPrefsPath();

}  // namespace platform
