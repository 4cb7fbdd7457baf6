#pragma once

#include <sys/types.h>

#include <functional>
#include <string>

namespace platform {

// A forked child running body; Report() waits for it and returns what it
// reported: empty for success, else what went wrong. The child leaves
// through _exit and never returns into the test framework, so it cannot run
// or report other tests; it is the place for things a test must not do to
// its own process (resource limits, being killed, racing another process).
class ChildProcess {
public:
    explicit ChildProcess(const std::function<std::string()>& body);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    std::string Report();

private:
    pid_t _pid = -1;
    int _fd = -1;
    std::string _failure;  // why the child could not be started
};

// Runs body in a child and waits for its report.
std::string RunInChild(const std::function<std::string()>& body);

// A gate children wait at, so several start their work at the same moment:
// each calls Wait() after forking; the parent calls Open() once all are
// started.
class StartGate {
public:
    StartGate();
    ~StartGate();
    StartGate(const StartGate&) = delete;
    StartGate& operator=(const StartGate&) = delete;

    void Wait();
    void Open();

private:
    int _fds[2] = {-1, -1};
};

}  // namespace platform
