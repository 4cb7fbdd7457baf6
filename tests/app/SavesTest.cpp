// The program's side of saving: a run that could not save says so and fails,
// the prefs tool holds the game's key types, and a write past a file size
// limit is a failed save rather than a killed process.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

// A fresh save under a file size limit: the store opens, then the game's
// first writes fail. Each must be a failed save, said once at the end, with
// exit status 1 (the store's warnings once went into a dead stack frame).
TEST(Saves, ASimPastTheFileSizeLimitSaysProgressWasNotSaved) {
    for (const rlim_t kib : {16, 64}) {
        SCOPED_TRACE(std::to_string(kib) + " KiB");
        TempDir dir;
        const fs::path prefs = dir.Path() / "prefs.sqlite";
        const ProgramResult result =
            RunWithFileSizeLimit(kib * 1024, {"sim", "--assets", FREEZESHOT_TEST_ASSETS, "--prefs",
                                              prefs.string(), "--start-scene", "1", "--frames", "300"});
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_EQ(LastLine(result.err).rfind("freezeshot: progress was not saved (prefs: could not ", 0), 0u)
            << result.err;
    }
}

// Another process takes the write lock after the game's store has opened
// and holds it past the busy timeout: the game's writes fail, it plays on,
// and says at the end that progress was not saved. The trace goes to a FIFO,
// which the game opens right after its store: the lock is taken before the
// game is let through it, so every write of the run meets it.
TEST(Saves, AWriteLockTakenAfterTheStoreOpenedIsAFailedSave) {
    TempDir dir;
    const fs::path prefs = dir.Path() / "prefs.sqlite";
    ASSERT_EQ(Freezeshot({"prefs", "--prefs", prefs.string(), "set", "handEdit", "int", "5"}).exitCode, 0);
    const fs::path trace = dir.Path() / "trace.fifo";
    ASSERT_EQ(mkfifo(trace.c_str(), 0600), 0);
    const fs::path errFile = dir.Path() / "stderr.txt";

    const pid_t game = fork();
    ASSERT_NE(game, -1);
    if (game == 0) {
        const int errFd = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(errFd, 2);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        execl(FREEZESHOT_EXE, FREEZESHOT_EXE, "sim", "--assets", FREEZESHOT_TEST_ASSETS, "--prefs",
              prefs.c_str(), "--start-scene", "1", "--frames", "60", "--trace", trace.c_str(), nullptr);
        _exit(127);
    }
    // The store has opened once its launch backup is in place (the last
    // thing opening does); the game then waits at the FIFO.
    const fs::path backup = prefs.string() + ".backup-1";
    int status = 0;
    while (!fs::exists(backup)) {
        ASSERT_EQ(waitpid(game, &status, WNOHANG), 0) << "the game ended before its store opened";
        usleep(1000);
    }
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(prefs.c_str(), &holder), SQLITE_OK);
    sqlite3_busy_timeout(holder, 60000);
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(holder);

    // Holds the lock until the game has said a write failed.
    std::string traced;
    const int in = open(trace.c_str(), O_RDONLY);
    ASSERT_GE(in, 0);
    char buffer[4096];
    ssize_t n = 0;
    bool released = false;
    while ((n = read(in, buffer, sizeof buffer)) != 0) {
        if (n < 0) {
            ASSERT_EQ(errno, EINTR);
            continue;
        }
        traced.append(buffer, static_cast<size_t>(n));
        if (!released && traced.find("could not save") != std::string::npos) {
            sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
            released = true;
        }
    }
    close(in);
    sqlite3_close(holder);
    while (waitpid(game, &status, 0) == -1 && errno == EINTR) {
    }
    const std::string err = ReadBytes(errFile);
    EXPECT_TRUE(released) << "no write failed; stderr: " << err;
    ASSERT_TRUE(WIFEXITED(status)) << "the game died of signal " << WTERMSIG(status) << "; stderr: " << err;
    EXPECT_EQ(WEXITSTATUS(status), 1) << err;
    EXPECT_EQ(LastLine(err).rfind("freezeshot: progress was not saved (prefs: could not save ", 0), 0u)
        << err;
    EXPECT_NE(LastLine(err).find("database is locked"), std::string::npos) << err;
}

// Paths that are not regular files, as the save and as its backups: every
// command finishes at once (a FIFO once hung them), says why in one line,
// and nothing is made beside the path, nor anywhere for a missing save that
// is only read.
TEST(Saves, OddPathsAreRefusedAtOnceAndNothingIsMadeBesideThem) {
    struct Case {
        const char* name;
        std::vector<std::string> command;  // after "--prefs PATH"; "sim" runs a short game
        int exitCode;
        std::string says;  // in the last line of stderr, or of stdout when exitCode is 0
    };
    struct Odd {
        const char* name;
        const char* says;
    };
    const std::vector<Odd> odds{{"Device", "is a device"}, {"Fifo", "is a FIFO"}, {"Folder", "is a folder"}};
    const auto run = [](const fs::path& prefs, const std::vector<std::string>& command) {
        std::vector<std::string> args{"60", FREEZESHOT_EXE};
        if (command[0] == "sim") {
            args.insert(args.end(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS, "--prefs", prefs.string(),
                                     "--start-scene", "1", "--frames", "30"});
        } else {
            args.insert(args.end(), {"prefs", "--prefs", prefs.string()});
            args.insert(args.end(), command.begin(), command.end());
        }
        // timeout(1) stops a command that hangs (exit status 124).
        return RunProgram("/usr/bin/timeout", args);
    };
    const auto check = [](const ProgramResult& result, int exitCode, const std::string& says) {
        EXPECT_EQ(result.exitCode, exitCode) << result.err;
        EXPECT_NE(LastLine(exitCode == 0 ? result.out : result.err).find(says), std::string::npos)
            << "stdout: " << result.out << "stderr: " << result.err;
    };
    const std::vector<std::string> companions{"-journal", "-wal", "-shm"};

    for (const Odd& odd : odds) {
        SCOPED_TRACE(odd.name);
        TempDir dir;
        fs::path prefs = dir.Path() / "prefs.sqlite";
        if (std::string(odd.name) == "Device") {
            prefs = "/dev/null";
        } else if (std::string(odd.name) == "Fifo") {
            ASSERT_EQ(mkfifo(prefs.c_str(), 0600), 0);
        } else {
            fs::create_directory(prefs);
        }
        // Beside a device only what was not there before counts (the old
        // program left a journal there; this machine may still have one).
        std::vector<std::string> newCompanions;
        for (const std::string& companion : companions) {
            if (!fs::exists(prefs.string() + companion)) {
                newCompanions.push_back(companion);
            }
        }
        const std::string reason = std::string(odd.says);
        const std::vector<Case> asTheSave{
            {"Sim", {"sim"}, 1, "freezeshot: progress was not saved"},
            {"List", {"list"}, 1, reason},
            {"Get", {"get", "level"}, 1, reason},
            {"Set", {"set", "x", "int", "1"}, 1, reason},
            {"Backups", {"backups"}, 0, "no backups of"},
        };
        for (const Case& c : asTheSave) {
            SCOPED_TRACE(c.name);
            const ProgramResult result = run(prefs, c.command);
            check(result, c.exitCode, c.says);
            if (c.exitCode != 0) {
                EXPECT_NE(result.err.find(reason), std::string::npos) << result.err;
            }
        }
        for (const std::string& companion : newCompanions) {
            EXPECT_FALSE(fs::exists(prefs.string() + companion)) << companion;
        }
        if (prefs.parent_path() == dir.Path()) {
            EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1);
        }

        // The same kind of path named as a backup beside a good save.
        TempDir beside;
        const fs::path save = beside.Path() / "prefs.sqlite";
        ASSERT_EQ(Freezeshot({"prefs", "--prefs", save.string(), "set", "level", "int", "4"}).exitCode, 0);
        const fs::path backup = save.string() + ".backup-1";
        if (std::string(odd.name) == "Device") {
            fs::create_symlink("/dev/null", backup);
        } else if (std::string(odd.name) == "Fifo") {
            ASSERT_EQ(mkfifo(backup.c_str(), 0600), 0);
        } else {
            fs::create_directory(backup);
        }
        check(run(save, {"backups"}), 0, "cannot be restored: " + reason);
        check(run(save, {"restore", "1"}), 1, reason);
        EXPECT_EQ(Freezeshot({"prefs", "--prefs", save.string(), "get", "level"}).out, "4\n");
        for (const std::string& companion : companions) {
            EXPECT_FALSE(fs::exists(backup.string() + companion)) << companion;
        }
    }

    // A save that is not there reads as empty, and reading it makes nothing.
    TempDir dir;
    const fs::path missing = dir.Path() / "new" / "prefs.sqlite";
    check(run(missing, {"list"}), 0, "");
    EXPECT_EQ(run(missing, {"list"}).out, "");
    check(run(missing, {"get", "level"}), 1, "no key 'level'");
    check(run(missing, {"backups"}), 0, "no backups of");
    check(run(missing, {"restore", "1"}), 1, "there is no backup 1");
    check(run(missing, {"delete", "level"}), 1, "no key 'level'");
    EXPECT_FALSE(fs::exists(dir.Path() / "new"));
}

}  // namespace
