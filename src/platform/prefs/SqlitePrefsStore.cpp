#include "platform/prefs/SqlitePrefsStore.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <ctime>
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
// game) holding the write lock for one commit; short enough not to hang a frame
// for long if something holds it for good.
constexpr int kBusyTimeoutMs = 2000;

// The CHECK keeps the type column honest even against hand edits, so a read
// can trust it. ANY in a STRICT table stores each value exactly as bound: an
// int stays INTEGER and a whole-number float stays REAL.
constexpr const char* kCreateSchema = R"sql(
BEGIN IMMEDIATE;
CREATE TABLE IF NOT EXISTS prefs (
    key TEXT NOT NULL PRIMARY KEY,
    type TEXT NOT NULL,
    value ANY NOT NULL,
    CHECK ((type = 'int' AND typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647)
        OR (type = 'float' AND typeof(value) = 'real')
        OR (type = 'string' AND typeof(value) = 'text'))
) STRICT, WITHOUT ROWID;
PRAGMA user_version = 1;
COMMIT;
)sql";

// What pragma_table_info reports for the table above: name, declared type, pk.
constexpr const char* kExpectedColumns = "key TEXT 1,type TEXT 0,value ANY 0";

// Companion files SQLite keeps beside a database; they belong to it and move
// with it, or a fresh store would replay the old write-ahead log.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

enum class Verdict { Usable, Damaged, Unavailable };

struct Attempt {
    Verdict verdict = Verdict::Unavailable;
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

Attempt Fail(Verdict verdict, std::string detail, sqlite3* db) {
    sqlite3_close(db);
    return {verdict, std::move(detail), nullptr};
}

Attempt FailWithError(int rc, sqlite3* db) {
    switch (rc & 0xff) {
        case SQLITE_NOTADB:
            return Fail(Verdict::Damaged, "is not a database", db);
        case SQLITE_CORRUPT:
            return Fail(Verdict::Damaged, fmt::format("is damaged ({})", sqlite3_errmsg(db)), db);
        default:
            return Fail(Verdict::Unavailable, sqlite3_errmsg(db), db);
    }
}

// Looks the file over without writing to it, so that a file we end up moving
// aside is byte for byte what the player had. Returns Usable with the schema
// in place, or why not.
Attempt TryOpen(const fs::path& path) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        std::string detail = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        std::error_code ec;
        const bool somethingThere = fs::exists(fs::symlink_status(path, ec));
        const bool unopenable = (rc & 0xff) == SQLITE_CANTOPEN && somethingThere;
        return Fail(unopenable ? Verdict::Damaged : Verdict::Unavailable,
                    unopenable ? "cannot be opened as a database (" + detail + ")" : detail, db);
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Closing a WAL database normally folds the log into the main file; while
    // we do not yet know the file is ours, that would rewrite the evidence.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

    std::string integrity;
    rc = Query(db, "PRAGMA integrity_check", [&](sqlite3_stmt* stmt) {
        if (integrity.empty()) {
            integrity = ColumnText(stmt, 0);
        }
    });
    if (rc != SQLITE_OK) {
        return FailWithError(rc, db);
    }
    if (integrity != "ok") {
        return Fail(Verdict::Damaged, "failed its integrity check (" + integrity + ")", db);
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
        return FailWithError(rc, db);
    }
    const bool fresh = version == 0 && objects == 0;
    if (version > kSchemaVersion) {
        return Fail(Verdict::Damaged,
                    fmt::format("has schema version {}, newer than this build understands", version), db);
    }
    if (!fresh && version == 0) {
        return Fail(Verdict::Damaged, "holds tables but is not a prefs store", db);
    }
    if (!fresh && version != kSchemaVersion) {
        return Fail(Verdict::Damaged,
                    fmt::format("has schema version {}, which is not a prefs store", version), db);
    }
    if (!fresh && (columns != kExpectedColumns || !strict)) {
        return Fail(Verdict::Damaged, "has no prefs table of the expected shape", db);
    }

    // From here on the file is ours to write.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    // NORMAL skips the fsync per commit; in WAL mode a commit is still in the
    // log (in the OS's hands) when it returns, so only a power cut, not a
    // killed process, can lose it.
    rc = Query(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;");
    if (rc == SQLITE_OK && fresh) {
        rc = Query(db, kCreateSchema);
        if (rc != SQLITE_OK) {
            std::string detail = sqlite3_errmsg(db);
            Query(db, "ROLLBACK");
            return Fail(Verdict::Unavailable, "could not create the prefs table (" + detail + ")", db);
        }
    }
    if (rc != SQLITE_OK) {
        return FailWithError(rc, db);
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

// Renames the damaged file and its companions to a name no file has yet, so
// two bad files in the same second both survive.
std::optional<fs::path> MoveAside(const fs::path& path, const std::tm& now, std::string& error) {
    const std::string stem = path.filename().string() + ".corrupt-" + Timestamp(now);
    fs::path target;
    for (int attempt = 1;; ++attempt) {
        target = path.parent_path() / (attempt == 1 ? stem : fmt::format("{}-{}", stem, attempt));
        bool taken = Exists(target);
        for (const char* companion : kCompanions) {
            taken = taken || Exists(WithSuffix(target, companion));
        }
        if (!taken) {
            break;
        }
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (const char* companion : kCompanions) {
        const fs::path from = WithSuffix(path, companion);
        if (Exists(from)) {
            fs::rename(from, WithSuffix(target, companion), ec);
            if (ec) {
                error = fmt::format("moved it to {} but not its {} file: {}", target.string(), companion,
                                    ec.message());
                return std::nullopt;
            }
        }
    }
    return target;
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

}  // namespace

std::unique_ptr<SqlitePrefsStore> SqlitePrefsStore::Open(const fs::path& path, Warn warn,
                                                         const LocalTime& now) {
    if (!warn) {
        warn = [](const std::string&) {};
    }
    const std::string name = path.string();
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            warn(fmt::format("prefs: cannot create the folder for {}: {}; progress will not be saved", name,
                             ec.message()));
            return nullptr;
        }
    }

    Attempt attempt = TryOpen(path);
    if (attempt.verdict == Verdict::Damaged) {
        std::string error;
        const std::optional<fs::path> movedTo = MoveAside(path, now(), error);
        if (!movedTo) {
            warn(fmt::format("prefs: {} {} and could not be moved aside ({}); progress will not be saved",
                             name, attempt.detail, error));
            return nullptr;
        }
        warn(fmt::format("prefs: {} {}; moved it to {} and started a fresh store", name, attempt.detail,
                         movedTo->string()));
        attempt = TryOpen(path);
    }
    if (attempt.verdict != Verdict::Usable) {
        warn(fmt::format("prefs: cannot open {}: {}; progress will not be saved", name, attempt.detail));
        return nullptr;
    }

    std::unique_ptr<SqlitePrefsStore> store(new SqlitePrefsStore(path, std::move(warn), attempt.db));
    if (!store->PrepareStatements()) {
        store->_warn(fmt::format("prefs: cannot use {}: {}; progress will not be saved", name,
                                 sqlite3_errmsg(store->_db)));
        return nullptr;
    }
    return store;
}

SqlitePrefsStore::SqlitePrefsStore(fs::path path, Warn warn, sqlite3* db)
    : _path(std::move(path)), _warn(std::move(warn)), _db(db) {}

SqlitePrefsStore::~SqlitePrefsStore() {
    for (sqlite3_stmt* stmt : {_select, _upsert, _delete, _list}) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(_db);
}

bool SqlitePrefsStore::PrepareStatements() {
    const std::pair<sqlite3_stmt**, const char*> statements[] = {
        {&_select, "SELECT type, value FROM prefs WHERE key = ?1"},
        {&_upsert,
         "INSERT INTO prefs (key, type, value) VALUES (?1, ?2, ?3) "
         "ON CONFLICT (key) DO UPDATE SET type = excluded.type, value = excluded.value"},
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

void SqlitePrefsStore::ReportFailure(const char* action, const std::string& key) const {
    _warn(
        fmt::format("prefs: could not {} '{}' in {}: {}", action, key, _path.string(), sqlite3_errmsg(_db)));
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
    if (BindText(_delete, 1, key) != SQLITE_OK || sqlite3_step(_delete) != SQLITE_DONE) {
        ReportFailure("delete", key);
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
        _warn(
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
    if (rc != SQLITE_OK || sqlite3_step(_upsert) != SQLITE_DONE) {
        ReportFailure("save", entry.key);
        return false;
    }
    return true;
}

}  // namespace platform
