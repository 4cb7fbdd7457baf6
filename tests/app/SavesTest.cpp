// The program's side of saving: a run that could not save says so and fails,
// the prefs tool holds the game's key types, and a write past a file size
// limit is a failed save rather than a killed process.

#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/RunProgram.h"
#include "support/TempDir.h"

using testing_support::ProgramResult;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void RawExec(const fs::path& path, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

ProgramResult Freezeshot(std::vector<std::string> args) {
    return RunProgram(FREEZESHOT_EXE, args);
}

ProgramResult Sim(const fs::path& prefs,
                  std::vector<std::string> args = {"--start-scene", "1", "--frames", "30"}) {
    args.insert(args.begin(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS, "--prefs", prefs.string()});
    return RunProgram(FREEZESHOT_EXE, args);
}

bool IsOneLine(const std::string& text) {
    return !text.empty() && text.find('\n') == text.size() - 1;
}

std::string LastLine(const std::string& text) {
    const size_t end = text.empty() ? 0 : text.size() - 1;
    const size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    return text.substr(start == std::string::npos ? 0 : start + 1);
}

TEST(Saves, ASimThatCouldNotSaveSaysWhyAndExitsOne) {
    struct Case {
        const char* name;
        const char* sql;
        const char* reason;
    };
    const std::vector<Case> cases{
        {"NewerFormat",
         "CREATE TABLE prefs (key TEXT PRIMARY KEY, type TEXT, value ANY) STRICT, WITHOUT ROWID; "
         "PRAGMA user_version = 9;",
         "newer version of the game"},
        {"SomeoneElses", "CREATE TABLE scores (player TEXT);", "someone else's database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const fs::path prefs = dir.Path() / "prefs.sqlite";
        RawExec(prefs, c.sql);
        const std::string before = ReadBytes(prefs);

        const ProgramResult result = Sim(prefs);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        const std::string last = LastLine(result.err);
        EXPECT_EQ(last.rfind("freezeshot: progress was not saved (", 0), 0u) << result.err;
        EXPECT_NE(last.find(c.reason), std::string::npos) << result.err;
        EXPECT_TRUE(ReadBytes(prefs) == before) << "the file was changed";
    }
}

// A game run and the prefs tool started together on a save that does not
// exist yet: both must save, or the one that did not must fail.
TEST(Saves, ASimAndThePrefsToolStartedTogetherBothSave) {
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const fs::path prefs = dir.Path() / "prefs.sqlite";
        const pid_t tool = fork();
        ASSERT_NE(tool, -1);
        if (tool == 0) {
            const ProgramResult set =
                Freezeshot({"prefs", "--prefs", prefs.string(), "set", "handEdit", "int", "5"});
            _exit(set.exitCode == 0 && set.err.empty() ? 0 : 1);
        }
        const ProgramResult sim = Sim(prefs);
        int status = 0;
        while (waitpid(tool, &status, 0) == -1 && errno == EINTR) {
        }
        EXPECT_EQ(sim.exitCode, 0) << sim.err;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the prefs tool failed";
        const ProgramResult get = Freezeshot({"prefs", "--prefs", prefs.string(), "get", "handEdit"});
        EXPECT_EQ(get.out, "5\n") << get.err;
        EXPECT_EQ(Freezeshot({"prefs", "--prefs", prefs.string(), "get", "level"}).out, "1\n");
    }
}

TEST(Saves, ThePrefsToolWillNotChangeTheTypeOfAKeyTheGameReads) {
    TempDir dir;
    const fs::path prefs = dir.Path() / "prefs.sqlite";
    const std::vector<std::string> tool{"prefs", "--prefs", prefs.string()};
    const auto run = [&](std::vector<std::string> args) {
        args.insert(args.begin(), tool.begin(), tool.end());
        return Freezeshot(args);
    };
    ASSERT_EQ(run({"set", "level", "int", "7"}).exitCode, 0);

    const ProgramResult retype = run({"set", "level", "float", "7.5"});
    EXPECT_EQ(retype.exitCode, 2);
    EXPECT_TRUE(IsOneLine(retype.err)) << retype.err;
    EXPECT_NE(retype.err.find("'level'"), std::string::npos) << retype.err;
    EXPECT_EQ(run({"get", "level"}).out, "7\n");
    // A key of the player's own may still take any type.
    EXPECT_EQ(run({"set", "note", "string", "hi"}).exitCode, 0);
    EXPECT_EQ(run({"set", "note", "float", "0.5"}).exitCode, 0);
}

// Runs the program with a file size limit (as `ulimit -f` sets), in a child
// so the limit never reaches the test itself.
ProgramResult RunWithFileSizeLimit(rlim_t bytes, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
        const ProgramResult result = Freezeshot(args);
        const std::string report = std::to_string(result.exitCode) + "\n" + result.err;
        if (write(fds[1], report.data(), report.size()) < 0) {
            _exit(1);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string report;
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR)) {
        if (n > 0) {
            report.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fds[0]);
    waitpid(pid, nullptr, 0);
    ProgramResult result;
    const size_t newline = report.find('\n');
    if (newline != std::string::npos) {
        result.exitCode = std::stoi(report.substr(0, newline));
        result.err = report.substr(newline + 1);
    }
    return result;
}

TEST(Saves, AWritePastTheFileSizeLimitIsAFailedSaveNotAKilledProcess) {
    TempDir dir;
    const fs::path prefs = dir.Path() / "prefs.sqlite";
    ASSERT_EQ(Freezeshot({"prefs", "--prefs", prefs.string(), "set", "small", "int", "1"}).exitCode, 0);

    const ProgramResult result = RunWithFileSizeLimit(
        64 * 1024, {"prefs", "--prefs", prefs.string(), "set", "big", "string", std::string(100000, 'x')});
    EXPECT_EQ(result.exitCode, 1) << "128 + " << SIGXFSZ << " is SIGXFSZ; stderr: " << result.err;
    EXPECT_TRUE(IsOneLine(result.err)) << result.err;
    EXPECT_NE(result.err.find("could not save 'big'"), std::string::npos) << result.err;
    EXPECT_EQ(Freezeshot({"prefs", "--prefs", prefs.string(), "get", "small"}).out, "1\n");
}

}  // namespace
