#pragma once

#include <functional>
#include <string>

namespace platform {

// Runs body in a forked child and returns what it reported: empty for
// success, else what went wrong. The child leaves through _exit and never
// returns into the test framework, so it cannot run or report other tests;
// it is the place for things a test must not do to its own process (resource
// limits, being killed).
std::string RunInChild(const std::function<std::string()>& body);

}  // namespace platform
