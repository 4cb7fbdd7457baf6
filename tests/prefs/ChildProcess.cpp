#include "ChildProcess.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {

ChildProcess::ChildProcess(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) {
        _failure = "pipe failed";
        return;
    }
    _pid = fork();
    if (_pid == -1) {
        close(fds[0]);
        close(fds[1]);
        _failure = "fork failed";
        return;
    }
    if (_pid == 0) {
        close(fds[0]);
        std::string report = body();
        if (report.empty()) {
            report = "ok";
        }
        for (size_t sent = 0; sent < report.size();) {
            const ssize_t n = write(fds[1], report.data() + sent, report.size() - sent);
            if (n <= 0) {
                break;
            }
            sent += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    _fd = fds[0];
}

ChildProcess::~ChildProcess() {
    Report();
}

std::string ChildProcess::Report() {
    if (_pid <= 0) {
        return _failure;
    }
    std::string report;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(_fd, buffer, sizeof buffer);
        if (n > 0) {
            report.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(_fd);
    int status = 0;
    while (waitpid(_pid, &status, 0) == -1 && errno == EINTR) {
    }
    _pid = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        _failure = "child did not exit cleanly; it said: " + report;
    } else if (report != "ok") {
        _failure = report;
    }
    return _failure;
}

std::string RunInChild(const std::function<std::string()>& body) {
    return ChildProcess(body).Report();
}

StartGate::StartGate() {
    if (pipe(_fds) != 0) {
        _fds[0] = _fds[1] = -1;
    }
}

StartGate::~StartGate() {
    for (const int fd : _fds) {
        if (fd >= 0) {
            close(fd);
        }
    }
}

void StartGate::Wait() {
    // The read end sees end-of-file once the parent has closed the write
    // end, which the child also closes first so that only the parent holds it.
    close(_fds[1]);
    _fds[1] = -1;
    char byte = 0;
    while (read(_fds[0], &byte, 1) == -1 && errno == EINTR) {
    }
}

void StartGate::Open() {
    close(_fds[1]);
    _fds[1] = -1;
}

}  // namespace platform
