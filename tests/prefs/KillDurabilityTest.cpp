// A set that has returned must survive the process being killed at any
// moment: the player quits by closing the terminal, the OS kills the game, it
// crashes. Children are SIGKILLed mid-write and the parent checks the file.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixedNow.h"

#include "TempDir.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace platform {
namespace {

constexpr int kKeys = 50;

std::string KeyFor(int value) {
    // Appended rather than "k" + ..., which trips a false -Wrestrict in GCC 12
    // release builds.
    std::string key = "k";
    key += std::to_string(value % kKeys);
    return key;
}

// The child: sets keys in a loop from start upwards and writes each value to
// fd once its set has returned. It runs no test machinery and only ever stops
// by being killed (or by _exit, which the parent treats as a failure).
[[noreturn]] void WriteUntilKilled(const std::filesystem::path& path, int start, int fd) {
    // Any warning means the file was judged damaged or a write failed.
    auto store = SqlitePrefsStore::Open(
        path, [](const std::string&) { _exit(3); }, FixedNow);
    if (!store) {
        _exit(4);
    }
    for (int value = start;; ++value) {
        store->SetInt(KeyFor(value), value);
        if (write(fd, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) {
            _exit(5);
        }
    }
}

// Reads whole ints from fd until the writer is gone; blocks for at least one
// when wantOne is set.
std::vector<int> ReadAcks(int fd, bool justOne) {
    std::vector<int> acks;
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, justOne ? sizeof(int) - pending.size() : sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        pending.append(buffer, static_cast<size_t>(n));
        while (pending.size() >= sizeof(int)) {
            int value = 0;
            std::memcpy(&value, pending.data(), sizeof value);
            acks.push_back(value);
            pending.erase(0, sizeof value);
        }
        if (justOne && !acks.empty()) {
            break;
        }
    }
    return acks;
}

TEST(SqlitePrefsStoreDurability, EveryAcknowledgedSetSurvivesKillNine) {
    TempDir dir;
    const std::filesystem::path path = dir / "prefs.sqlite";
    constexpr int kRounds = 30;
    std::mt19937 random(20240611);
    // From well inside one set to a few hundred of them, so kills land at
    // every stage of a commit, checkpoints included.
    std::uniform_int_distribution<int> pauseMicros(50, 4000);

    std::map<std::string, int> lastAcked;
    int next = 0;  // the first value the next child writes; may already be on disk unacknowledged
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            close(fds[0]);
            WriteUntilKilled(path, next, fds[1]);
        }
        close(fds[1]);

        // Only start the clock once the child is writing, so no round is
        // spent killing a process that had not opened the file yet.
        std::vector<int> acks = ReadAcks(fds[0], true);
        if (!acks.empty()) {
            usleep(static_cast<useconds_t>(pauseMicros(random)));
        }
        kill(pid, SIGKILL);
        int status = 0;
        while (waitpid(pid, &status, 0) == -1 && errno == EINTR) {
        }
        const std::vector<int> rest = ReadAcks(fds[0], false);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        acks.insert(acks.end(), rest.begin(), rest.end());
        ASSERT_FALSE(acks.empty());
        for (const int value : acks) {
            ASSERT_EQ(value, next) << "acknowledgements out of order";
            lastAcked[KeyFor(value)] = value;
            ++next;
        }

        // Reopening must find a sound file (a warning would mean it was moved
        // aside) holding each key's last acknowledged value, or the one write
        // that was in flight when the kill came.
        auto store = SqlitePrefsStore::Open(
            path, [](const std::string& line) { ADD_FAILURE() << line; }, FixedNow);
        ASSERT_NE(store, nullptr);
        for (int k = 0; k < kKeys; ++k) {
            const std::string key = KeyFor(k);
            const bool inFlight = KeyFor(next) == key;
            const auto acked = lastAcked.find(key);
            const int stored = store->GetInt(key, -1);
            if (acked == lastAcked.end()) {
                EXPECT_TRUE(stored == -1 || (inFlight && stored == next)) << key << " = " << stored;
            } else {
                EXPECT_TRUE(stored == acked->second || (inFlight && stored == next))
                    << key << " = " << stored << ", last acknowledged " << acked->second;
            }
        }
    }
    EXPECT_GE(next, kRounds);
    for (const std::string& name : dir.Names()) {
        EXPECT_TRUE(name == "prefs.sqlite" || name == "prefs.sqlite-wal" || name == "prefs.sqlite-shm")
            << name;
    }
}

}  // namespace
}  // namespace platform
