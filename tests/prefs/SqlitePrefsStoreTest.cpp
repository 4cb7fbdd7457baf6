// The prefs file itself: what survives closing it, what happens to a file
// that is damaged or not ours, and what a failed write does.

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <memory>
#include <random>
#include <regex>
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

std::unique_ptr<SqlitePrefsStore> OpenQuietly(const fs::path& path) {
    return SqlitePrefsStore::Open(
        path, [](const std::string& line) { ADD_FAILURE() << "warned: " << line; }, FixedNow);
}

// Runs sql on the file with plain SQLite, outside the store. With keepWal the
// connection closes without folding its log into the main file.
void RawExec(const fs::path& path, const std::string& sql, bool keepWal = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    if (keepWal) {
        sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    }
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

std::string RawQueryText(const fs::path& path, const std::string& sql) {
    sqlite3* db = nullptr;
    std::string result;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            result = text ? text : "";
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

// Main files kept aside in dir (not their -wal or -shm companions).
std::vector<std::string> AsideNames(const TempDir& dir) {
    // Stamped with the time the store was given, not the wall clock.
    const std::regex asideName(R"(prefs\.sqlite\.corrupt-20250305-030405(-\d+)?)");
    std::vector<std::string> names;
    for (const std::string& name : dir.Names()) {
        if (std::regex_match(name, asideName)) {
            names.push_back(name);
        }
    }
    return names;
}

TEST(SqlitePrefsStore, ValuesSurviveClosingAndReopening) {
    TempDir dir;
    const fs::path path = dir / "saves/nested/prefs.sqlite";  // folders do not exist yet
    {
        auto store = OpenQuietly(path);
        ASSERT_NE(store, nullptr);
        store->SetInt("best.level", 7);
        store->SetFloat("volume", 0.3f);
        store->SetString("name", "Ada");
        store->SetInt("best.level", 9);
        store->SetString("gone", "soon");
        store->DeleteKey("gone");
    }
    auto store = OpenQuietly(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("best.level"), 9);
    EXPECT_EQ(store->GetFloat("volume"), 0.3f);
    EXPECT_EQ(store->GetString("name"), "Ada");
    EXPECT_FALSE(store->HasKey("gone"));
    EXPECT_EQ(store->List().size(), 3u);

    EXPECT_EQ(RawQueryText(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(RawQueryText(path, "PRAGMA user_version"), "1");
}

TEST(SqlitePrefsStore, UnsavableValueIsReportedAndNotPassedOn) {
    TempDir dir;
    std::vector<std::string> warnings;
    auto store = SqlitePrefsStore::Open(
        dir / "prefs.sqlite", [&](const std::string& line) { warnings.push_back(line); }, FixedNow);
    ASSERT_NE(store, nullptr);
    int heard = 0;
    store->SetObserverCallback([&](const PrefEntry&) { ++heard; });
    store->SetFloat("speed", 2.0f);
    store->SetFloat("speed", std::numeric_limits<float>::quiet_NaN());

    EXPECT_EQ(heard, 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("'speed'"), std::string::npos) << warnings[0];
    EXPECT_EQ(store->GetFloat("speed"), 2.0f);
}

TEST(SqlitePrefsStore, NoStoreWhereNoFileCanBeMadeAndNothingIsMoved) {
    TempDir dir;
    WriteFileBytes(dir / "blocker", "a file where a folder should be");
    std::vector<std::string> warnings;
    auto store = SqlitePrefsStore::Open(
        dir / "blocker/prefs.sqlite", [&](const std::string& line) { warnings.push_back(line); }, FixedNow);
    EXPECT_EQ(store, nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("blocker"), std::string::npos) << warnings[0];
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"blocker"});
}

// A healthy file that another process holds locked (the game running while
// the prefs tool is used) must never be taken for a damaged one.
TEST(SqlitePrefsStore, LockedFileIsLeftAloneNotMovedAside) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    OpenQuietly(path)->SetInt("level", 4);

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(holder,
                           "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE; "
                           "UPDATE prefs SET value = 5 WHERE key = 'level';",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::vector<std::string> warnings;
    EXPECT_EQ(SqlitePrefsStore::Open(
                  path, [&](const std::string& line) { warnings.push_back(line); }, FixedNow),
              nullptr);
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("locked"), std::string::npos) << warnings[0];
    EXPECT_TRUE(AsideNames(dir).empty());
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 4);
}

// Disk full, quota or the like: simulated with a file size limit in a child
// process so the limit cannot touch the test runner.
TEST(SqlitePrefsStore, FailedWriteIsReportedAndPlayGoesOn) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    const std::string report = RunInChild([&]() -> std::string {
        std::vector<std::string> warnings;
        auto store = SqlitePrefsStore::Open(
            path, [&](const std::string& line) { warnings.push_back(line); }, FixedNow);
        if (!store) {
            return "could not open";
        }
        store->SetInt("before", 1);
        int heard = 0;
        store->SetObserverCallback([&](const PrefEntry&) { ++heard; });

        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        getrlimit(RLIMIT_FSIZE, &limit);
        const rlimit original = limit;
        limit.rlim_cur = rlim_t{256} * 1024;
        setrlimit(RLIMIT_FSIZE, &limit);
        store->SetString("huge", std::string(4 << 20, 'x'));
        const bool hugeKept = store->HasKey("huge");
        const int heardAfterHuge = heard;
        const size_t warningsAfterHuge = warnings.size();
        store->SetString("after", "small");
        setrlimit(RLIMIT_FSIZE, &original);

        if (warningsAfterHuge != 1 || warnings[0].find("'huge'") == std::string::npos) {
            return "expected one warning naming 'huge', got " + std::to_string(warningsAfterHuge);
        }
        if (hugeKept || heardAfterHuge != 0) {
            return "the failed value was kept or announced";
        }
        if (warnings.size() != 1 || heard != 1 || store->GetString("after") != "small") {
            return "the store stopped working after the failure";
        }
        return {};
    });
    EXPECT_EQ(report, "");

    auto store = OpenQuietly(path);
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("before"), 1);
    EXPECT_EQ(store->GetString("after"), "small");
    EXPECT_FALSE(store->HasKey("huge"));
}

struct DamagedFileCase {
    const char* name;
    // Makes the bad file at the given path.
    void (*make)(const fs::path&);
    // A fragment the warning must contain to say what was wrong.
    const char* problem;
};

void PrintTo(const DamagedFileCase& c, std::ostream* os) {
    *os << c.name;
}

void MakeGarbage(const fs::path& path) {
    std::mt19937 random(1234);
    std::string bytes(3000, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random());
    }
    WriteFileBytes(path, bytes);
}

void MakeTextFile(const fs::path& path) {
    WriteFileBytes(path, "best.level=7\nvolume=0.3\n");
}

void MakeForeignDatabase(const fs::path& path) {
    RawExec(path,
            "CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('ada', 10);");
}

void MakeNewerVersion(const fs::path& path) {
    OpenQuietly(path)->SetInt("level", 1);
    RawExec(path, "PRAGMA user_version = 2;");
}

void MakeWrongShape(const fs::path& path) {
    RawExec(path, "CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT) STRICT; PRAGMA user_version = 1;");
}

void MakeDamagedPages(const fs::path& path) {
    {
        auto store = OpenQuietly(path);
        for (int i = 0; i < 300; ++i) {
            store->SetString("key." + std::to_string(i), std::string(100, 'v'));
        }
    }
    // Scribble over a page past the schema page, as a bad sector or a torn
    // copy would.
    std::string bytes = ReadFileBytes(path);
    ASSERT_GT(bytes.size(), 5u * 4096);
    std::fill_n(bytes.begin() + std::ptrdiff_t{3} * 4096, 600, '\x55');
    WriteFileBytes(path, bytes);
}

class DamagedFileTest : public ::testing::TestWithParam<DamagedFileCase> {};

TEST_P(DamagedFileTest, IsKeptAsideUnchangedAndAFreshStoreStarts) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    GetParam().make(path);
    const std::string before = ReadFileBytes(path);
    ASSERT_FALSE(before.empty());

    std::vector<std::string> warnings;
    auto store = SqlitePrefsStore::Open(
        path, [&](const std::string& line) { warnings.push_back(line); }, FixedNow);
    ASSERT_NE(store, nullptr);

    ASSERT_EQ(warnings.size(), 1u);
    const std::string& warning = warnings[0];
    EXPECT_EQ(warning.find('\n'), std::string::npos) << warning;
    EXPECT_NE(warning.find(path.string()), std::string::npos) << warning;
    EXPECT_NE(warning.find(GetParam().problem), std::string::npos) << warning;

    const std::vector<std::string> asideNames = AsideNames(dir);
    ASSERT_EQ(asideNames.size(), 1u) << "expected exactly one file moved aside";
    const std::string& aside = asideNames[0];
    EXPECT_NE(warning.find((dir / aside).string()), std::string::npos) << warning;
    EXPECT_TRUE(ReadFileBytes(dir / aside) == before) << "the kept file differs from the damaged one";

    EXPECT_TRUE(store->List().empty());
    store->SetInt("level", 2);
    store.reset();
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 2);
}

INSTANTIATE_TEST_SUITE_P(
    SqlitePrefsStore, DamagedFileTest,
    ::testing::Values(DamagedFileCase{"Garbage", MakeGarbage, "not a database"},
                      DamagedFileCase{"TextFile", MakeTextFile, "not a database"},
                      DamagedFileCase{"ForeignSchema", MakeForeignDatabase, "not a prefs store"},
                      DamagedFileCase{"NewerVersion", MakeNewerVersion, "schema version 2"},
                      DamagedFileCase{"WrongTableShape", MakeWrongShape, "expected shape"},
                      DamagedFileCase{"DamagedPages", MakeDamagedPages, "damaged"}),
    [](const ::testing::TestParamInfo<DamagedFileCase>& info) { return std::string(info.param.name); });

// A database can be split across its main file and a write-ahead log; the
// log must go with it, or the kept copy loses data and the fresh store
// would replay someone else's log.
TEST(SqlitePrefsStore, DamagedFileTakesItsLogAlong) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    RawExec(
        path,
        "PRAGMA journal_mode = WAL; CREATE TABLE scores (player TEXT); INSERT INTO scores VALUES ('ada');",
        true);
    fs::path wal = path;
    wal += "-wal";
    ASSERT_TRUE(fs::exists(wal));
    const std::string mainBefore = ReadFileBytes(path);
    const std::string walBefore = ReadFileBytes(wal);

    std::vector<std::string> warnings;
    auto store = SqlitePrefsStore::Open(
        path, [&](const std::string& line) { warnings.push_back(line); }, FixedNow);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(warnings.size(), 1u);

    const std::vector<std::string> asideNames = AsideNames(dir);
    ASSERT_EQ(asideNames.size(), 1u);
    const fs::path aside = dir / asideNames[0];
    fs::path asideWal = aside;
    asideWal += "-wal";
    EXPECT_TRUE(ReadFileBytes(aside) == mainBefore);
    EXPECT_TRUE(ReadFileBytes(asideWal) == walBefore);
    EXPECT_EQ(RawQueryText(aside, "SELECT player FROM scores"), "ada");

    store->SetInt("level", 1);
    EXPECT_EQ(store->List().size(), 1u);
}

TEST(SqlitePrefsStore, SecondDamagedFileNeverOverwritesTheFirst) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    int warnings = 0;
    const auto countWarning = [&](const std::string&) { ++warnings; };

    WriteFileBytes(path, "first bad file");
    ASSERT_NE(SqlitePrefsStore::Open(path, countWarning, FixedNow), nullptr);
    WriteFileBytes(path, "second bad file");
    ASSERT_NE(SqlitePrefsStore::Open(path, countWarning, FixedNow), nullptr);
    EXPECT_EQ(warnings, 2);

    std::vector<std::string> kept;
    for (const std::string& name : AsideNames(dir)) {
        kept.push_back(ReadFileBytes(dir / name));
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first bad file", "second bad file"}));
}

}  // namespace
}  // namespace platform
