#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program with arguments (no shell involved) and collects its output.
inline ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    ProgramResult result;
    // Read both pipes without letting either fill up.
    std::array<char, 4096> buffer;
    bool outOpen = true;
    bool errOpen = true;
    while (outOpen || errOpen) {
        fd_set set;
        FD_ZERO(&set);
        if (outOpen)
            FD_SET(outPipe[0], &set);
        if (errOpen)
            FD_SET(errPipe[0], &set);
        if (select(std::max(outPipe[0], errPipe[0]) + 1, &set, nullptr, nullptr, nullptr) < 0) {
            break;
        }
        for (auto [fd, open, text] :
             {std::tuple{outPipe[0], &outOpen, &result.out}, std::tuple{errPipe[0], &errOpen, &result.err}}) {
            if (*open && FD_ISSET(fd, &set)) {
                const ssize_t n = read(fd, buffer.data(), buffer.size());
                if (n <= 0) {
                    *open = false;
                } else {
                    text->append(buffer.data(), static_cast<size_t>(n));
                }
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

}  // namespace testing_support
