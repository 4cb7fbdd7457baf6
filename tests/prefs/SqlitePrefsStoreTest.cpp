// The prefs file itself: what survives closing it, what happens to a file
// that is damaged or not ours, and what a failed write does.

#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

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

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
    fs::path result = path;
    result += suffix;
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

// A store of ours gone wrong (its prefs table has lost a column) whose
// contents are only in its write-ahead log.
constexpr const char* kDamagedWalQuery = "SELECT value FROM prefs WHERE key = 'player'";
void MakeDamagedWalStore(const fs::path& path) {
    RawExec(path,
            "PRAGMA journal_mode = WAL; CREATE TABLE prefs (key TEXT PRIMARY KEY, value TEXT) STRICT; "
            "PRAGMA user_version = 1; INSERT INTO prefs VALUES ('player', 'ada');",
            true);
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
                      DamagedFileCase{"WrongTableShape", MakeWrongShape, "expected shape"},
                      DamagedFileCase{"DamagedPages", MakeDamagedPages, "damaged"}),
    [](const ::testing::TestParamInfo<DamagedFileCase>& info) { return std::string(info.param.name); });

struct LeftAloneCase {
    const char* name;
    void (*make)(const fs::path&);
    const char* problem;
    // Open as a user other than root, whom file modes do not stop.
    bool unprivileged = false;
};

void PrintTo(const LeftAloneCase& c, std::ostream* os) {
    *os << c.name;
}

void MakeUnreadable(const fs::path& path) {
    OpenQuietly(path)->SetInt("level", 7);
    fs::permissions(path, fs::perms::none);
    fs::permissions(path.parent_path(), fs::perms::all);  // the folder stays open to every user
}

void MakeDanglingLink(const fs::path& path) {
    fs::create_symlink(path.parent_path() / "on-a-drive-not-mounted.sqlite", path);
}

// What is at path: a link's target, or a file's mode and bytes (read even
// when the mode forbids it).
std::string Describe(const fs::path& path) {
    if (fs::is_symlink(fs::symlink_status(path))) {
        return "link to " + fs::read_symlink(path).string();
    }
    const fs::perms mode = fs::status(path).permissions();
    fs::permissions(path, mode | fs::perms::owner_read);
    const std::string bytes = ReadFileBytes(path);
    fs::permissions(path, mode);
    return std::to_string(static_cast<int>(mode)) + ":" + bytes;
}

// Someone else's file, a newer build's store, one the player cannot read
// now: none is ours to replace, and none may be lost to a fresh store.
class LeftAloneTest : public ::testing::TestWithParam<LeftAloneCase> {};

TEST_P(LeftAloneTest, IsLeftExactlyAsItIsAndNothingIsSaved) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    GetParam().make(path);
    const std::vector<std::string> namesBefore = dir.Names();
    const std::string before = Describe(path);

    const std::string report = RunInChild([&]() -> std::string {
        if (GetParam().unprivileged && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) {
            return "could not drop to an unprivileged user";
        }
        std::vector<std::string> warnings;
        auto store = SqlitePrefsStore::Open(
            path, [&](const std::string& line) { warnings.push_back(line); }, FixedNow, true);
        if (store) {
            return "a store was opened";
        }
        if (warnings.size() != 1) {
            return "expected one warning, got " + std::to_string(warnings.size());
        }
        const std::string& warning = warnings[0];
        for (const std::string& part :
             {path.string(), std::string(GetParam().problem), std::string("progress will not be saved")}) {
            if (warning.find(part) == std::string::npos) {
                return "the warning lacks '" + part + "': " + warning;
            }
        }
        return warning.find('\n') == std::string::npos ? std::string() : "a warning of two lines";
    });
    EXPECT_EQ(report, "");

    // SQLite may leave an empty log and its index beside a WAL database it
    // only read; nothing else may appear, and nothing may go.
    std::vector<std::string> namesAfter;
    for (const std::string& name : dir.Names()) {
        if (name != "prefs.sqlite-wal" && name != "prefs.sqlite-shm") {
            namesAfter.push_back(name);
        }
    }
    EXPECT_EQ(namesAfter, namesBefore);
    EXPECT_TRUE(Describe(path) == before) << "the file was changed";
}

INSTANTIATE_TEST_SUITE_P(
    SqlitePrefsStore, LeftAloneTest,
    ::testing::Values(LeftAloneCase{"ForeignSchema", MakeForeignDatabase, "someone else's database"},
                      LeftAloneCase{"NewerVersion", MakeNewerVersion, "newer version of the game (format 2"},
                      LeftAloneCase{"Unreadable", MakeUnreadable, "Permission denied", true},
                      LeftAloneCase{"DanglingLink", MakeDanglingLink, "does not exist"}),
    [](const ::testing::TestParamInfo<LeftAloneCase>& info) { return std::string(info.param.name); });

// A database can be split across its main file and a write-ahead log; the
// log must go with it, or the kept copy loses data and the fresh store
// would replay someone else's log.
TEST(SqlitePrefsStore, DamagedFileTakesItsLogAlong) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    MakeDamagedWalStore(path);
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
    EXPECT_EQ(RawQueryText(aside, kDamagedWalQuery), "ada");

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

// A crash between the renames of a move aside must not part a kept file
// from its log, and a later launch must never delete or adopt that log.
struct InterruptedMoveCase {
    const char* name;
    bool companionsMoved;  // else the main file went first and its companions stayed
};

void PrintTo(const InterruptedMoveCase& c, std::ostream* os) {
    *os << c.name;
}

class InterruptedMoveTest : public ::testing::TestWithParam<InterruptedMoveCase> {};

TEST_P(InterruptedMoveTest, TheNextLaunchPutsTheKeptFileBackTogether) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    MakeDamagedWalStore(path);
    const std::string mainBefore = ReadFileBytes(path);
    const std::string walBefore = ReadFileBytes(WithSuffix(path, "-wal"));
    const fs::path aside = dir / "prefs.sqlite.corrupt-20250101-000000";
    if (GetParam().companionsMoved) {
        for (const char* companion : {"-wal", "-shm"}) {
            if (fs::exists(WithSuffix(path, companion))) {
                fs::rename(WithSuffix(path, companion), WithSuffix(aside, companion));
            }
        }
    } else {
        fs::rename(path, aside);
    }

    std::vector<std::string> warnings;
    auto store = SqlitePrefsStore::Open(
        path, [&](const std::string& line) { warnings.push_back(line); }, FixedNow);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("finished moving"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find(aside.string()), std::string::npos) << warnings[0];

    EXPECT_TRUE(ReadFileBytes(aside) == mainBefore);
    EXPECT_TRUE(ReadFileBytes(WithSuffix(aside, "-wal")) == walBefore);
    EXPECT_EQ(RawQueryText(aside, kDamagedWalQuery), "ada");
    EXPECT_TRUE(store->List().empty());
    store->SetInt("level", 3);
    store.reset();
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 3);
    EXPECT_EQ(RawQueryText(aside, kDamagedWalQuery), "ada");
}

INSTANTIATE_TEST_SUITE_P(SqlitePrefsStore, InterruptedMoveTest,
                         ::testing::Values(InterruptedMoveCase{"CompanionsMovedFirst", true},
                                           InterruptedMoveCase{"MainFileMovedFirst", false}),
                         [](const ::testing::TestParamInfo<InterruptedMoveCase>& info) {
                             return std::string(info.param.name);
                         });

// Launches, each setting "level" to its number; the store as each found it
// is its backup.
void Launch(const fs::path& path, int level) {
    auto store = SqlitePrefsStore::Open(
        path, [](const std::string& line) { ADD_FAILURE() << "warned: " << line; }, FixedNow, true);
    ASSERT_NE(store, nullptr);
    if (level > 0) {
        store->SetInt("level", level);
    }
}

std::string BackupLevel(const fs::path& path, int number) {
    return RawQueryText(WithSuffix(path, ".backup-" + std::to_string(number)),
                        "SELECT value FROM prefs WHERE key = 'level'");
}

TEST(SqlitePrefsStoreBackups, EachLaunchKeepsTheStoreAsFoundAndTheLastThreeDifferentOnesStay) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    for (int level = 1; level <= 5; ++level) {
        Launch(path, level);
    }
    Launch(path, 0);  // finds level 5
    Launch(path, 0);  // finds it again: no new backup
    EXPECT_EQ(BackupLevel(path, 1), "5");
    EXPECT_EQ(BackupLevel(path, 2), "4");
    EXPECT_EQ(BackupLevel(path, 3), "3");
    // Plain files, no log beside them and no half-made copy left over.
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"prefs.sqlite", "prefs.sqlite.backup-1",
                                                     "prefs.sqlite.backup-2", "prefs.sqlite.backup-3"}));

    const auto backups = SqlitePrefsStore::Backups(path);
    ASSERT_EQ(backups.size(), 3u);
    for (size_t i = 0; i < backups.size(); ++i) {
        EXPECT_EQ(backups[i].number, static_cast<int>(i) + 1);
        EXPECT_EQ(backups[i].keys, 1);
        EXPECT_EQ(backups[i].problem, "");
    }
}

TEST(SqlitePrefsStoreBackups, RestoringKeepsTheStoreAsItWasAsTheNewestBackup) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    for (int level = 1; level <= 3; ++level) {
        Launch(path, level);
    }
    auto store = OpenQuietly(path);
    ASSERT_NE(store, nullptr);
    store->SetString("name", "Ada");
    EXPECT_EQ(store->RestoreBackup(2), "");  // the store as the second launch found it
    EXPECT_EQ(store->GetInt("level"), 1);
    EXPECT_FALSE(store->HasKey("name"));
    EXPECT_EQ(BackupLevel(path, 1), "3");
    EXPECT_EQ(RawQueryText(WithSuffix(path, ".backup-1"), "SELECT value FROM prefs WHERE key = 'name'"),
              "Ada");
    EXPECT_NE(store->RestoreBackup(4), "");
    store.reset();
    EXPECT_EQ(RawQueryText(path, "PRAGMA journal_mode"), "wal");
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 1);
}

struct RestoreCase {
    const char* name;
    bool newestBackupDamaged;
    int restoredNumber;
    int restoredLevel;
};

void PrintTo(const RestoreCase& c, std::ostream* os) {
    *os << c.name;
}

class DamagedStoreRestoreTest : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(DamagedStoreRestoreTest, ADamagedStoreComesBackFromTheNewestGoodBackup) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    for (int level = 1; level <= 3; ++level) {
        Launch(path, level);  // backups: 1 holds level 2, 2 holds level 1
    }
    if (GetParam().newestBackupDamaged) {
        WriteFileBytes(WithSuffix(path, ".backup-1"), "scribbled over");
    }
    fs::remove(WithSuffix(path, "-wal"));
    fs::remove(WithSuffix(path, "-shm"));
    WriteFileBytes(path, "scribbled over too");

    std::vector<std::string> warnings;
    auto store = SqlitePrefsStore::Open(
        path, [&](const std::string& line) { warnings.push_back(line); }, FixedNow);
    ASSERT_NE(store, nullptr);
    ASSERT_EQ(warnings.size(), 1u);
    const std::string restored = "restored backup " + std::to_string(GetParam().restoredNumber);
    EXPECT_NE(warnings[0].find(restored), std::string::npos) << warnings[0];
    EXPECT_EQ(AsideNames(dir).size(), 1u);
    EXPECT_EQ(store->GetInt("level"), GetParam().restoredLevel);
    store->SetInt("level", 9);
    store.reset();
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 9);
}

INSTANTIATE_TEST_SUITE_P(SqlitePrefsStoreBackups, DamagedStoreRestoreTest,
                         ::testing::Values(RestoreCase{"FromTheNewest", false, 1, 2},
                                           RestoreCase{"PastADamagedNewest", true, 2, 1}),
                         [](const ::testing::TestParamInfo<RestoreCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace platform
