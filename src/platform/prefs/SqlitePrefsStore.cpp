#include "platform/prefs/SqlitePrefsStore.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

namespace platform {

namespace {

namespace fs = std::filesystem;
using Value = decltype(PrefEntry::value);

constexpr int kSchemaVersion = 1;

// Long enough to ride out a second process (the prefs tool beside a running
// game, a second window) holding the write lock for one commit or opening the
// store; short enough not to hang a frame for long if something holds it for
// good.
constexpr int kBusyTimeoutMs = 2000;
// The wait once a write has found the lock held past kBusyTimeoutMs.
constexpr int kBusyAfterLockHeldMs = 50;

// Run inside the transaction that found the file empty, so a second process
// sees either no store or the whole of it. The CHECK keeps the type column
// honest even against hand edits, so a read can trust it. ANY in a STRICT
// table stores each value exactly as bound: an int stays INTEGER and a
// whole-number float stays REAL.
constexpr const char* kCreateSchema = R"sql(
CREATE TABLE prefs (
    key TEXT NOT NULL PRIMARY KEY,
    type TEXT NOT NULL,
    value ANY NOT NULL,
    CHECK ((type = 'int' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)
        OR (type = 'float' AND typeof(value) = 'real')
        OR (type = 'string' AND typeof(value) = 'text'))
) STRICT, WITHOUT ROWID;
PRAGMA user_version = 1;
)sql";

// What pragma_table_info reports for the table above: name, declared type, pk.
constexpr const char* kExpectedColumns = "key TEXT 1,type TEXT 0,value ANY 0";

// Companion files SQLite keeps beside a database; they belong to it and move
// with it, or a fresh store would replay the old write-ahead log.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

// Damaged: ours but broken; it is moved aside and replaced. LeftAlone: not
// ours to change (unreadable, someone else's, a newer format) or not to be
// had just now; it stays exactly as it is and nothing is saved.
enum class Verdict { Usable, Damaged, LeftAlone };

struct Inspection {
    Verdict verdict = Verdict::LeftAlone;
    std::string detail;
    bool empty = false;  // no schema at all: a store yet to be made
};

struct Attempt {
    Verdict verdict = Verdict::LeftAlone;
    std::string detail;
    sqlite3* db = nullptr;
};

// Runs every statement in sql, handing each result row to onRow.
int Query(sqlite3* db, const char* sql, const std::function<void(sqlite3_stmt*)>& onRow = {}) {
    while (sql && *sql) {
        sqlite3_stmt* stmt = nullptr;
        const char* rest = nullptr;
        int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, &rest);
        if (rc != SQLITE_OK) {
            return rc;
        }
        sql = rest;
        if (!stmt) {
            continue;  // only whitespace or a comment was left
        }
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            if (onRow) {
                onRow(stmt);
            }
        }
        sqlite3_finalize(stmt);
        if (rc != SQLITE_DONE) {
            return rc;
        }
    }
    return SQLITE_OK;
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

Inspection FromError(int rc, sqlite3* db) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return {Verdict::Damaged, "is not a database"};
        case SQLITE_CORRUPT:
            return {Verdict::Damaged, fmt::format("is damaged ({})", sqlite3_errmsg(db))};
        default:
            return {Verdict::LeftAlone, sqlite3_errmsg(db)};
    }
}

Attempt Fail(const Inspection& why, sqlite3* db) {
    sqlite3_close(db);
    return {why.verdict, why.detail, nullptr};
}

// Judges the database db is open on, inside the caller's transaction (so
// every answer comes from one snapshot), without writing to it.
Inspection Inspect(sqlite3* db) {
    std::string integrity;
    int rc = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
        if (integrity.empty()) {
            integrity = ColumnText(stmt, 0);
        }
    });
    if (rc != SQLITE_OK) {
        return FromError(rc, db);
    }
    if (integrity != "ok") {
        return {Verdict::Damaged, "failed its integrity check (" + integrity + ")"};
    }

    int version = 0;
    int objects = 0;
    std::string columns;
    bool strict = false;
    rc = Query(db,
               "PRAGMA user_version;"
               "SELECT count(*) FROM sqlite_schema;"
               "SELECT group_concat(name || ' ' || type || ' ' || pk, ',') FROM "
               "(SELECT * FROM pragma_table_info('prefs') ORDER BY cid);"
               "SELECT strict FROM pragma_table_list WHERE schema = 'main' AND name = 'prefs';",
               [&, row = 0](sqlite3_stmt* stmt) mutable {
                   switch (row++) {
                       case 0:
                           version = sqlite3_column_int(stmt, 0);
                           break;
                       case 1:
                           objects = sqlite3_column_int(stmt, 0);
                           break;
                       case 2:
                           columns = ColumnText(stmt, 0);
                           break;
                       default:
                           strict = sqlite3_column_int(stmt, 0) != 0;
                           break;
                   }
               });
    if (rc != SQLITE_OK) {
        return FromError(rc, db);
    }
    if (version == 0 && objects == 0) {
        return {Verdict::Usable, {}, true};
    }
    // A newer build's store holds a newer player's progress: this build
    // must neither read it wrongly nor replace it.
    if (version > kSchemaVersion) {
        return {
            Verdict::LeftAlone,
            fmt::format("was written by a newer version of the game (format {}; this build reads up to {})",
                        version, kSchemaVersion)};
    }
    if (version != kSchemaVersion) {
        return {Verdict::LeftAlone, "holds someone else's database, not a prefs store"};
    }
    if (columns != kExpectedColumns || !strict) {
        return {Verdict::Damaged, "has no prefs table of the expected shape"};
    }
    return {Verdict::Usable, {}, false};
}

std::string Errno(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Looks the file over without writing to it, so that a file we end up moving
// aside or leaving alone is byte for byte what the player had, and creates
// the schema in an empty one. Returns Usable with the schema in place, or why
// not.
Attempt TryOpen(const fs::path& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const int error = db ? sqlite3_system_errno(db) : 0;
        std::string detail = error ? Errno(error) : db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        return Fail({Verdict::LeftAlone, "cannot be opened (" + detail + ")"}, db);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing a WAL database normally folds the log into the main file; while
    // we do not yet know the file is ours, that would rewrite the evidence.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    // The look and the creation are one write transaction, taken before the
    // first read: a second process creating the store at the same moment
    // waits for it (a read upgraded to a write would fail at once instead),
    // then finds the whole store.
    rc = Query(db, "BEGIN IMMEDIATE");
    if (rc != SQLITE_OK) {
        return Fail(FromError(rc, db), db);
    }
    Inspection seen = Inspect(db);
    if (seen.verdict == Verdict::Usable && seen.empty) {
        if (Query(db, kCreateSchema) != SQLITE_OK) {
            seen = {Verdict::LeftAlone,
                    fmt::format("could not create the prefs table ({})", sqlite3_errmsg(db))};
        }
    }
    if (seen.verdict == Verdict::Usable) {
        rc = Query(db, "COMMIT");
        if (rc != SQLITE_OK) {
            seen = FromError(rc, db);
        }
    }
    if (seen.verdict != Verdict::Usable) {
        Query(db, "ROLLBACK");
        return Fail(seen, db);
    }

    // From here on the file is ours to write.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // NORMAL skips the fsync per commit; in WAL mode a commit is still in the
    // log (in the OS's hands) when it returns, so only a power cut, not a
    // killed process, can lose it.
    rc = Query(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    if (rc != SQLITE_OK) {
        return Fail(FromError(rc, db), db);
    }
    return {Verdict::Usable, {}, db};
}

std::string Timestamp(const std::tm& local) {
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

fs::path WithSuffix(const fs::path& path, const std::string& suffix) {
    fs::path result = path;
    result += suffix;
    return result;
}

bool Exists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// Why a path that is there will not do as a store or a backup: SQLite
// would read a FIFO for ever, keep its journal beside a device, and fail on a
// folder only after making files beside it. Empty for a regular file (or a
// link to one) and for nothing at all.
std::string NotARegularFile(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    switch (status.type()) {
        case fs::file_type::not_found:
        case fs::file_type::regular:
            return {};
        case fs::file_type::directory:
            return "is a folder, not a file";
        case fs::file_type::fifo:
            return "is a FIFO, not a file";
        case fs::file_type::character:
        case fs::file_type::block:
            return "is a device, not a file";
        default:
            return ec ? "cannot be looked at (" + ec.message() + ")" : "is not a regular file";
    }
}

std::string AsidePrefix(const fs::path& path) {
    return path.filename().string() + ".corrupt-";
}

// A name for a file kept aside that no file (nor companion) has yet, so two
// bad files in the same second both survive.
fs::path FreeAsideName(const fs::path& path, const std::tm& now) {
    const std::string stem = AsidePrefix(path) + Timestamp(now);
    for (int attempt = 1;; ++attempt) {
        const fs::path target =
            path.parent_path() / (attempt == 1 ? stem : fmt::format("{}-{}", stem, attempt));
        bool taken = Exists(target);
        for (const char* companion : kCompanions) {
            taken = taken || Exists(WithSuffix(target, companion));
        }
        if (!taken) {
            return target;
        }
    }
}

// Renames what exists of from's companions to to's; false (with error) at
// the first that will not go. A companion already under to's name is never
// replaced: it is a kept file's log.
bool MoveCompanions(const fs::path& from, const fs::path& to, std::string& error) {
    for (const char* companion : kCompanions) {
        const fs::path source = WithSuffix(from, companion);
        if (!Exists(source)) {
            continue;
        }
        if (Exists(WithSuffix(to, companion))) {
            error = fmt::format("{} already exists", WithSuffix(to, companion).string());
            return false;
        }
        std::error_code ec;
        fs::rename(source, WithSuffix(to, companion), ec);
        if (ec) {
            error = fmt::format("its {} file would not move: {}", companion, ec.message());
            return false;
        }
    }
    return true;
}

// Renames the damaged file and its companions. The companions go first: a
// crash part-way then leaves them under the new name with the main file
// still at path, which the next Open sees and finishes (see
// FinishInterruptedMoves); the main file never sits at path without its log
// for a fresh store to be built beside.
std::optional<fs::path> MoveAside(const fs::path& path, const std::tm& now, std::string& error) {
    const fs::path target = FreeAsideName(path, now);
    if (!MoveCompanions(path, target, error)) {
        return std::nullopt;
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    return target;
}

// Puts a file kept aside back together with its companions after a crash
// during the move: companions under an aside name with no main file there
// are waiting for the main file, still at path. Companions at path with no
// main file (left by a move that took the main file first) belong to no store
// at path, and a fresh store must never adopt them: they join the one file
// kept aside that lacks them, or get an aside name of their own. Nothing is
// deleted.
void FinishInterruptedMoves(const fs::path& path, const std::tm& now, const SqlitePrefsStore::Warn& warn) {
    const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
    const std::string prefix = AsidePrefix(path);
    std::vector<fs::path> asideMains;
    std::vector<fs::path> waiting;  // aside names whose companions wait for a main file
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(prefix)) {
            continue;
        }
        bool isCompanion = false;
        for (const char* companion : kCompanions) {
            if (name.ends_with(companion)) {
                isCompanion = true;
                const fs::path main = folder / name.substr(0, name.size() - std::strlen(companion));
                if (!Exists(main) && std::find(waiting.begin(), waiting.end(), main) == waiting.end()) {
                    waiting.push_back(main);
                }
            }
        }
        if (!isCompanion) {
            asideMains.push_back(folder / name);
        }
    }
    const auto report = [&](const fs::path& target, const std::string& error) {
        if (error.empty()) {
            warn(fmt::format("prefs: finished moving {} aside to {}, which a crash had interrupted",
                             path.string(), target.string()));
        } else {
            warn(fmt::format("prefs: could not finish moving {} aside to {}: {}", path.string(),
                             target.string(), error));
        }
    };
    if (waiting.size() == 1 && Exists(path)) {
        std::string error;
        if (MoveCompanions(path, waiting[0], error)) {
            fs::rename(path, waiting[0], ec);
            error = ec ? ec.message() : std::string();
        }
        report(waiting[0], error);
        return;
    }
    bool orphans = false;
    for (const char* companion : kCompanions) {
        orphans = orphans || Exists(WithSuffix(path, companion));
    }
    if (!orphans || Exists(path)) {
        return;
    }
    std::vector<fs::path> lacking;
    for (const fs::path& main : asideMains) {
        bool fits = true;
        for (const char* companion : kCompanions) {
            fits = fits && !(Exists(WithSuffix(path, companion)) && Exists(WithSuffix(main, companion)));
        }
        if (fits) {
            lacking.push_back(main);
        }
    }
    const fs::path target = lacking.size() == 1 ? lacking[0] : FreeAsideName(path, now);
    std::string error;
    MoveCompanions(path, target, error);
    report(target, error);
}

// Holds the lock of the folder a store lives in while a process opens it,
// so that two processes never judge, create, move aside or restore the same
// file at once. An advisory lock on the folder (not a file of its own, which
// would be one more file to keep and move), released by the OS if the
// process dies holding it.
class FolderLock {
public:
    explicit FolderLock(const fs::path& path) {
        const fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        _fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (_fd < 0) {
            return;  // no lock to be had; go on as a lone process would
        }
        constexpr int kPollMs = 5;
        for (int waited = 0;; waited += kPollMs) {
            if (flock(_fd, LOCK_EX | LOCK_NB) == 0) {
                return;
            }
            if (errno == EINTR) {
                continue;
            }
            if (errno != EWOULDBLOCK) {
                return;  // the file system has no such locks; go on without
            }
            if (waited >= kBusyTimeoutMs) {
                _held = false;
                return;
            }
            sqlite3_sleep(kPollMs);
        }
    }
    ~FolderLock() {
        if (_fd >= 0) {
            close(_fd);  // releases the lock
        }
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // False only when another process kept the folder locked for the whole
    // busy timeout.
    bool Held() const { return _held; }

private:
    int _fd = -1;
    bool _held = true;
};

fs::path BackupPath(const fs::path& path, int number) {
    return WithSuffix(path, fmt::format(".backup-{}", number));
}

// Every entry of the store db holds, in one string, to tell whether two
// stores hold the same; nullopt when it cannot be read.
std::optional<std::string> Contents(sqlite3* db) {
    std::string contents;
    const int rc = Query(db,
                         "SELECT group_concat(quote(key) || ' ' || type || ' ' || quote(value), ',') FROM "
                         "(SELECT * FROM prefs ORDER BY key)",
                         [&](sqlite3_stmt* stmt) { contents = ColumnText(stmt, 0); });
    return rc == SQLITE_OK ? std::optional<std::string>(contents) : std::nullopt;
}

// Copies the whole of from into to with SQLite's online backup, which takes
// a consistent snapshot of from while other processes go on writing it.
std::string Copy(sqlite3* from, sqlite3* to) {
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) {
        return sqlite3_errmsg(to);
    }
    const int rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    return rc == SQLITE_DONE ? std::string() : std::string(sqlite3_errstr(rc));
}

// A backup's file as SQLite opens it to only read it: immutable, so no
// -wal or -shm is made beside it, nothing is locked and nothing is written
// (a backup is never changed in place; a new one is renamed in).
std::string ImmutableUri(const fs::path& file) {
    std::error_code ec;
    fs::path absolute = fs::absolute(file, ec);
    if (ec) {
        absolute = file;
    }
    std::string uri = "file://";
    for (const char c : absolute.string()) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) || std::string_view("/._-~").find(c) != std::string_view::npos) {
            uri += c;
        } else {
            uri += fmt::format("%{:02X}", byte);
        }
    }
    return uri + "?immutable=1";
}

// A backup, checked and read into memory, so nothing depends on its file
// any more (the rotation may rename it); null with error when it will not do.
sqlite3* LoadBackup(const fs::path& file, int* keys, std::string& error) {
    if (error = NotARegularFile(file); !error.empty()) {
        return nullptr;
    }
    sqlite3* disk = nullptr;
    if (sqlite3_open_v2(ImmutableUri(file).c_str(), &disk,
                        SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        error = "cannot be opened";
        sqlite3_close(disk);
        return nullptr;
    }
    sqlite3_extended_result_codes(disk, 1);
    sqlite3_busy_timeout(disk, kBusyTimeoutMs);
    int rc = Query(disk, "BEGIN");
    Inspection seen = rc == SQLITE_OK ? Inspect(disk) : FromError(rc, disk);
    if (seen.verdict == Verdict::Usable && seen.empty) {
        seen = {Verdict::Damaged, "holds no prefs table"};
    }
    if (seen.verdict == Verdict::Usable && keys) {
        rc = Query(disk, "SELECT count(*) FROM prefs",
                   [&](sqlite3_stmt* stmt) { *keys = sqlite3_column_int(stmt, 0); });
        if (rc != SQLITE_OK) {
            seen = FromError(rc, disk);
        }
    }
    Query(disk, "COMMIT");
    sqlite3* memory = nullptr;
    if (seen.verdict == Verdict::Usable) {
        if (sqlite3_open_v2(":memory:", &memory, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK) {
            seen = {Verdict::LeftAlone, "out of memory"};
        } else if (std::string copyError = Copy(disk, memory); !copyError.empty()) {
            seen = {Verdict::LeftAlone, copyError};
        }
    }
    sqlite3_close(disk);
    if (seen.verdict != Verdict::Usable) {
        sqlite3_close(memory);
        error = seen.detail;
        return nullptr;
    }
    return memory;
}

// Keeps the store db holds as backup 1, shifting the older ones down and
// letting the oldest go, unless backup 1 already holds the same entries (a
// run that changed nothing must not push out an older, different backup).
// The copy is made under a temporary name and renamed in, so a crash at any
// point leaves every backup whole.
std::string MakeBackup(sqlite3* db, const fs::path& path) {
    const std::optional<std::string> current = Contents(db);
    if (!current) {
        return sqlite3_errmsg(db);
    }
    if (current->empty()) {
        return {};  // a store not yet written holds nothing to go back to
    }
    std::string unreadable;
    if (sqlite3* newest = LoadBackup(BackupPath(path, 1), nullptr, unreadable)) {
        const std::optional<std::string> kept = Contents(newest);
        sqlite3_close(newest);
        if (kept == current) {
            return {};
        }
    }
    const fs::path fresh = WithSuffix(path, ".backup-new");
    std::error_code ec;
    fs::remove(fresh, ec);
    fs::remove(WithSuffix(fresh, "-journal"), ec);
    sqlite3* copy = nullptr;
    std::string error;
    if (sqlite3_open_v2(fresh.c_str(), &copy,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(copy);
    } else if (error = Copy(db, copy); error.empty()) {
        // A backup is one plain file (no log beside it), so renaming it is
        // all it takes to keep it whole.
        if (Query(copy, "PRAGMA journal_mode = DELETE") != SQLITE_OK) {
            error = sqlite3_errmsg(copy);
        }
    }
    sqlite3_close(copy);
    if (error.empty()) {
        for (int number = SqlitePrefsStore::kBackupCount - 1; number >= 1 && !ec; --number) {
            if (Exists(BackupPath(path, number))) {
                fs::rename(BackupPath(path, number), BackupPath(path, number + 1), ec);
            }
        }
        if (!ec) {
            fs::rename(fresh, BackupPath(path, 1), ec);
        }
        if (ec) {
            error = ec.message();
        }
    }
    if (!error.empty()) {
        fs::remove(fresh, ec);
    }
    return error;
}

std::optional<Value> Decode(sqlite3_stmt* stmt, int typeColumn, int valueColumn) {
    const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(stmt, typeColumn));
    if (!type) {
        return std::nullopt;
    }
    if (std::strcmp(type, "int") == 0) {
        return Value(sqlite3_column_int(stmt, valueColumn));
    }
    if (std::strcmp(type, "float") == 0) {
        return Value(static_cast<float>(sqlite3_column_double(stmt, valueColumn)));
    }
    if (std::strcmp(type, "string") == 0) {
        return Value(ColumnText(stmt, valueColumn));
    }
    return std::nullopt;
}

// Puts a shared statement back for its next use whichever way we leave, so no
// read is left holding a snapshot that would keep other writers' commits from
// us and stall checkpoints.
struct ResetOnExit {
    explicit ResetOnExit(sqlite3_stmt* statement) : stmt(statement) {}
    ResetOnExit(const ResetOnExit&) = delete;
    ResetOnExit& operator=(const ResetOnExit&) = delete;
    ~ResetOnExit() {
        sqlite3_reset(stmt);
        sqlite3_clear_bindings(stmt);
    }
    sqlite3_stmt* stmt;
};

int BindText(sqlite3_stmt* stmt, int index, const std::string& text) {
    return sqlite3_bind_text64(stmt, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Fills the fresh store db from the newest backup that is whole; the
// backup's number and key count, or nullopt when there is none.
std::optional<std::pair<int, int>> RestoreNewestBackup(sqlite3* db, const fs::path& path) {
    for (int number = 1; number <= SqlitePrefsStore::kBackupCount; ++number) {
        int keys = 0;
        std::string error;
        sqlite3* backup = LoadBackup(BackupPath(path, number), &keys, error);
        if (!backup) {
            continue;
        }
        error = Copy(backup, db);
        sqlite3_close(backup);
        if (error.empty()) {
            return std::pair{number, keys};
        }
    }
    return std::nullopt;
}

}  // namespace

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& path, Warn warn,
                                                         const LocalTime& now, bool gameRun) {
    if (!warn) {
        warn = [](const std::string&) {};
    }
    const std::string name = path.string();
    const auto unsaved = [&](const std::string& why) {
        warn(fmt::format("prefs: {} {}; progress will not be saved", name, why));
        return nullptr;
    };
    if (const std::string odd = NotARegularFile(path); !odd.empty()) {
        return unsaved(odd);
    }
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            return unsaved("cannot be made: its folder cannot be created (" + ec.message() + ")");
        }
    }
    const FolderLock lock(path);
    if (!lock.Held()) {
        return unsaved("is being opened by another process that did not finish");
    }
    FinishInterruptedMoves(path, now(), warn);

    // A link to a file that is not there is a save on a drive not mounted
    // now, or moved: a fresh store made through it would hide it.
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(path, ec)) {
        return unsaved(
            fmt::format("is a link to {}, which does not exist", fs::read_symlink(path, ec).string()));
    }

    Attempt attempt = TryOpen(path);
    std::string restored;
    if (attempt.verdict == Verdict::Damaged) {
        std::string error;
        const std::optional<fs::path> movedTo = MoveAside(path, now(), error);
        if (!movedTo) {
            return unsaved(fmt::format("{} and could not be moved aside ({})", attempt.detail, error));
        }
        const std::string damage = attempt.detail;
        attempt = TryOpen(path);
        std::string outcome = "started a fresh store";
        if (attempt.verdict == Verdict::Usable) {
            if (const auto backup = RestoreNewestBackup(attempt.db, path)) {
                outcome = fmt::format("restored backup {} ({} keys) from {}", backup->first, backup->second,
                                      BackupPath(path, backup->first).string());
            }
        }
        warn(fmt::format("prefs: {} {}; moved it to {} and {}", name, damage, movedTo->string(), outcome));
    }
    if (attempt.verdict != Verdict::Usable) {
        return unsaved(attempt.detail);
    }

    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(path, std::move(warn), attempt.db, gameRun));
    if (!store->PrepareStatements()) {
        return unsaved(fmt::format("cannot be used ({})", sqlite3_errmsg(store->_db)));
    }
    if (gameRun) {
        // Taken while the folder is locked, where a restore takes its
        // exclusive one, so the two never meet; a file system without
        // flock plays on unguarded.
        if (store->OpenUseFd()) {
            flock(store->_useFd, LOCK_SH | LOCK_NB);
        }
        if (const std::string error = MakeBackup(store->_db, path); !error.empty()) {
            store->_warn(fmt::format("prefs: could not back up {}: {}", name, error));
        }
    }
    return store;
}

fs::path SqlitePrefsStore::BackupFile(const fs::path& path, int number) {
    return BackupPath(path, number);
}

std::vector<SqlitePrefsStore::Backup> SqlitePrefsStore::Backups(const fs::path& path) {
    std::vector<Backup> backups;
    for (int number = 1; number <= kBackupCount; ++number) {
        Backup backup{number, BackupPath(path, number), 0, {}};
        if (!Exists(backup.file)) {
            continue;
        }
        sqlite3_close(LoadBackup(backup.file, &backup.keys, backup.problem));
        backups.push_back(std::move(backup));
    }
    return backups;
}

std::string SqlitePrefsStore::RestoreBackup(int number) {
    if (number < 1 || number > kBackupCount) {
        return fmt::format("there is no backup {} (they are numbered 1 to {})", number, kBackupCount);
    }
    const fs::path file = BackupPath(_path, number);
    if (!Exists(file)) {
        return fmt::format("there is no backup {} ({} does not exist)", number, file.string());
    }
    std::string error;
    sqlite3* backup = LoadBackup(file, nullptr, error);
    if (!backup) {
        return fmt::format("backup {} ({}) {}", number, file.string(), error);
    }
    const FolderLock lock(_path);
    if (!lock.Held()) {
        error = "another process is opening the store; try again";
    } else if (!TakeSoleUse()) {
        // The game would go on writing its own progress over the restored one.
        error = "the save is in use by a running game; quit the game first";
    } else if (error = MakeBackup(_db, _path); !error.empty()) {
        error = "could not first back up the store as it is: " + error;
    } else {
        error = Copy(backup, _db);
    }
    if (_useFd >= 0) {
        // Back to what this store held before (a refused upgrade may have
        // let go of a game run's shared lock on the way).
        flock(_useFd, _gameRun ? LOCK_SH | LOCK_NB : LOCK_UN);
    }
    sqlite3_close(backup);
    return error;
}

bool SqlitePrefsStore::OpenUseFd() {
    if (_useFd < 0) {
        _useFd = open(_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    return _useFd >= 0;
}

bool SqlitePrefsStore::TakeSoleUse() {
    if (!OpenUseFd()) {
        return true;  // nothing to lock with; go on as a lone process would
    }
    return flock(_useFd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

SqlitePrefsStore::SqlitePrefsStore(fs::path path, Warn warn, sqlite3* db, bool gameRun)
    : _path(std::move(path)), _warn(std::move(warn)), _db(db), _gameRun(gameRun) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    for (sqlite3_stmt* stmt : {_select, _upsert, _increment, _delete, _list}) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(_db);
    if (_useFd >= 0) {
        close(_useFd);  // after SQLite's own descriptor, whose locks this would drop
    }
}

bool SqlitePrefsStore::PrepareStatements() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&_select, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&_upsert,
         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        // One statement, so a second process counting on the same key never
        // slips its own count in between the read and the write.
        {&_increment,
         "INSERT INTO prefs (key, type, value) VALUES (?1, 'int', 1) "
         "ON CONFLICT (key) DO UPDATE SET type = 'int', "
         "value = CASE WHEN type = 'int' THEN min(value + 1, 2147483647) ELSE 1 END "
         "RETURNING value"},
        {&_delete, "DELETE FROM prefs WHERE key = ?1"},
        {&_list, "SELECT key, type, value FROM prefs ORDER BY key"},
    };
    for (const auto& [stmt, sql] : statements) {
        if (sqlite3_prepare_v3(_db, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr) != SQLITE_OK) {
            return false;
        }
    }
    return true;
}

std::string SqlitePrefsStore::FailureLine(const char* action, const std::string& key) const {
    return fmt::format("prefs: could not {} '{}' in {}: {}", action, key, _path.string(),
                       sqlite3_errmsg(_db));
}

void SqlitePrefsStore::ReportFailure(const char* action, const std::string& key) const {
    _warn(FailureLine(action, key));
}

void SqlitePrefsStore::NoteWriteOutcome(int rc) {
    // Once one write has waited out the whole busy timeout, the lock is held
    // for good, not for a commit: the writes after it wait only briefly, so
    // a game setting many keys stalls once, not once for every key. A write
    // that gets through puts the full wait back.
    const bool busy = (rc & 0xff) == SQLITE_BUSY;
    if (busy != _lockHeldLong) {
        _lockHeldLong = busy;
        sqlite3_busy_timeout(_db, busy ? kBusyAfterLockHeldMs : kBusyTimeoutMs);
    }
}

void SqlitePrefsStore::ReportSaveFailure(const std::string& line) {
    _warn(line);
    NoteSaveProblem(line);
}

std::optional<Value> SqlitePrefsStore::Find(const std::string& key) const {
    const ResetOnExit reset{_select};
    if (BindText(_select, 1, key) != SQLITE_OK) {
        ReportFailure("read", key);
        return std::nullopt;
    }
    const int rc = sqlite3_step(_select);
    if (rc == SQLITE_ROW) {
        return Decode(_select, 0, 1);
    }
    if (rc != SQLITE_DONE) {
        ReportFailure("read", key);
    }
    return std::nullopt;
}

bool SqlitePrefsStore::HasKey(const std::string& key) const {
    return Find(key).has_value();
}

int SqlitePrefsStore::GetInt(const std::string& key, int fallback) const {
    const auto value = Find(key);
    const int* found = value ? std::get_if<int>(&*value) : nullptr;
    return found ? *found : fallback;
}

float SqlitePrefsStore::GetFloat(const std::string& key, float fallback) const {
    const auto value = Find(key);
    const float* found = value ? std::get_if<float>(&*value) : nullptr;
    return found ? *found : fallback;
}

std::string SqlitePrefsStore::GetString(const std::string& key, const std::string& fallback) const {
    auto value = Find(key);
    std::string* found = value ? std::get_if<std::string>(&*value) : nullptr;
    if (found) {
        return std::move(*found);
    }
    return fallback;
}

bool SqlitePrefsStore::DeleteKey(const std::string& key) {
    const ResetOnExit reset{_delete};
    int rc = BindText(_delete, 1, key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(_delete);
        NoteWriteOutcome(rc);
    }
    if (rc != SQLITE_DONE) {
        ReportSaveFailure(FailureLine("delete", key));
        return false;
    }
    return sqlite3_changes(_db) > 0;
}

std::vector<PrefEntry> SqlitePrefsStore::List() const {
    const ResetOnExit reset{_list};
    std::vector<PrefEntry> entries;
    int rc = SQLITE_OK;
    while ((rc = sqlite3_step(_list)) == SQLITE_ROW) {
        if (auto value = Decode(_list, 1, 2)) {
            entries.push_back({ColumnText(_list, 0), std::move(*value)});
        }
    }
    if (rc != SQLITE_DONE) {
        ReportFailure("list", "*");
    }
    return entries;
}

bool SqlitePrefsStore::Store(const PrefEntry& entry) {
    // SQLite would turn NaN into NULL, which the table refuses with a message
    // that names no value; say it plainly instead.
    if (const float* number = std::get_if<float>(&entry.value); number && std::isnan(*number)) {
        ReportSaveFailure(
            fmt::format("prefs: could not save '{}' in {}: NaN cannot be stored", entry.key, _path.string()));
        return false;
    }
    const ResetOnExit reset{_upsert};
    int rc = BindText(_upsert, 1, entry.key);
    if (rc == SQLITE_OK) {
        rc = sqlite3_bind_text(_upsert, 2, PrefTypeName(entry.Type()), -1, SQLITE_STATIC);
    }
    if (rc == SQLITE_OK) {
        rc = std::visit(
            [this](const auto& value) {
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, int>) {
                    return sqlite3_bind_int(_upsert, 3, value);
                } else if constexpr (std::is_same_v<T, float>) {
                    return sqlite3_bind_double(_upsert, 3, static_cast<double>(value));
                } else {
                    return BindText(_upsert, 3, value);
                }
            },
            entry.value);
    }
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(_upsert);
        NoteWriteOutcome(rc);
    }
    if (rc != SQLITE_DONE) {
        ReportSaveFailure(FailureLine("save", entry.key));
        return false;
    }
    return true;
}

std::optional<int> SqlitePrefsStore::StoreIncrement(const std::string& key) {
    const ResetOnExit reset{_increment};
    // The statement commits when it runs to its end, so the value counts as
    // kept only once the step after the returned row is done.
    if (BindText(_increment, 1, key) == SQLITE_OK) {
        int rc = sqlite3_step(_increment);
        const int value = rc == SQLITE_ROW ? sqlite3_column_int(_increment, 0) : 0;
        if (rc == SQLITE_ROW) {
            rc = sqlite3_step(_increment);
        }
        NoteWriteOutcome(rc);
        if (rc == SQLITE_DONE) {
            return value;
        }
    }
    ReportSaveFailure(FailureLine("save", key));
    return std::nullopt;
}

}  // namespace platform
