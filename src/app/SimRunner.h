#pragma once

#include <iosfwd>

#include "app/CommandLine.h"

namespace app {

// `freezeshot sim`: the headless run with fixed steps. Returns the exit
// status (0 done, 2 bad usage or input, 1 internal failure).
int RunSim(const Options& options, const char* argv0, std::ostream& err);

}  // namespace app
