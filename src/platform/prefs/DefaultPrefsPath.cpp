#include "platform/prefs/DefaultPrefsPath.h"

#include <cstdlib>
#include <system_error>

namespace platform {

namespace {

// An unset or empty variable counts as absent, as the XDG rules ask.
const char* Variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

}  // namespace

std::filesystem::path DefaultPrefsPath() {
    // The XDG rules say to ignore a relative XDG_DATA_HOME; honouring one would
    // put the save file wherever the game happened to be started from.
    if (const char* dataHome = Variable("XDG_DATA_HOME");
        dataHome && std::filesystem::path(dataHome).is_absolute()) {
        return std::filesystem::path(dataHome) / "freezeshot" / "prefs.sqlite";
    }
    if (const char* home = Variable("HOME")) {
        return std::filesystem::path(home) / ".local" / "share" / "freezeshot" / "prefs.sqlite";
    }
    // Straight in the current directory, not in a freezeshot/ folder there: that
    // is often where the freezeshot executable itself sits.
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    return ec ? std::filesystem::path("prefs.sqlite") : here / "prefs.sqlite";
}

}  // namespace platform
