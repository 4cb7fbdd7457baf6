// Several processes on one prefs file at once: the prefs tool beside a
// running game, two windows of the game, two launches racing to make the
// very first save. Real processes, started together at a gate.

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FixedNow.h"

#include "ChildProcess.h"
#include "TempDir.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Opens the store in a child, failing the child's report on any warning.
std::unique_ptr<SqlitePrefsStore> OpenInChild(const fs::path& path, std::string& problem) {
    return SqlitePrefsStore::Open(
        path,
        [&problem](const std::string& line) {
            if (problem.empty()) {
                problem = line;
            }
        },
        FixedNow);
}

TEST(SqlitePrefsStoreSharing, ProcessesCreatingTheFirstStoreAtOnceAllKeepTheirWrites) {
    constexpr int kRounds = 15;
    constexpr int kProcesses = 3;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        TempDir dir;
        const fs::path path = dir / "prefs.sqlite";  // no file yet
        StartGate gate;
        std::vector<std::unique_ptr<ChildProcess>> children;
        for (int child = 0; child < kProcesses; ++child) {
            children.push_back(std::make_unique<ChildProcess>([&, child]() -> std::string {
                gate.Wait();
                std::string problem;
                auto store = OpenInChild(path, problem);
                if (!store || !problem.empty()) {
                    return "child " + std::to_string(child) + ": " + problem;
                }
                store->SetInt("child." + std::to_string(child), child + 100);
                return problem;
            }));
        }
        gate.Open();
        for (auto& child : children) {
            EXPECT_EQ(child->Report(), "");
        }

        std::string problem;
        auto store = OpenInChild(path, problem);
        ASSERT_NE(store, nullptr) << problem;
        EXPECT_EQ(problem, "");
        for (int child = 0; child < kProcesses; ++child) {
            EXPECT_EQ(store->GetInt("child." + std::to_string(child)), child + 100) << "child " << child;
        }
        for (const std::string& name : dir.Names()) {
            EXPECT_TRUE(name == "prefs.sqlite" || name == "prefs.sqlite-wal" || name == "prefs.sqlite-shm")
                << "unexpected " << name;
        }
    }
}

// Two windows of the game on one save count the same statistics: every
// count of each must be in the file, none lost between a read and a write.
TEST(SqlitePrefsStoreSharing, TwoProcessesCountingOnOneKeyLoseNoCount) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    {
        std::string problem;
        ASSERT_NE(OpenInChild(path, problem), nullptr) << problem;
    }
    constexpr int kCounts = 150;
    StartGate gate;
    std::vector<std::unique_ptr<ChildProcess>> children;
    for (int child = 0; child < 2; ++child) {
        children.push_back(std::make_unique<ChildProcess>([&]() -> std::string {
            std::string problem;
            auto store = OpenInChild(path, problem);
            gate.Wait();
            for (int i = 0; store && problem.empty() && i < kCounts; ++i) {
                store->IncrementInt("shotsFired");
            }
            return store ? problem : "no store: " + problem;
        }));
    }
    gate.Open();
    for (auto& child : children) {
        EXPECT_EQ(child->Report(), "");
    }
    std::string problem;
    auto store = OpenInChild(path, problem);
    ASSERT_NE(store, nullptr) << problem;
    EXPECT_EQ(store->GetInt("shotsFired"), 2 * kCounts);
}

}  // namespace
}  // namespace platform
