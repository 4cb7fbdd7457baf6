#pragma once

#include <iosfwd>

#include "app/CommandLine.h"

namespace app {

// `freezeshot play`: the game in a window, with sound, the mouse or a finger
// as the pointer and the keyboard's keys. --script, --seconds and
// --screenshot automate it for tests. Without a display (and without
// SDL_VIDEODRIVER=offscreen) it says so in one line and exits 2.
int RunPlay(const Options& options, const char* argv0, std::ostream& err);

}  // namespace app
