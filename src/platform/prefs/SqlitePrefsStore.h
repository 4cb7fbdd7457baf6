#pragma once

#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/prefs/PrefsStore.h"

struct sqlite3;
struct sqlite3_stmt;

namespace platform {

// The saved-progress file: one SQLite database in WAL mode, each set its own
// committed transaction, so whatever a set has returned from survives the
// process being killed, and any number of processes may share the file (each
// read goes to the file, each increment is one statement). Problems never
// throw into the game; they are reported as one line through the warn
// callback given to Open.
//
// Beside it live up to kBackupCount rolling backups, "<name>.backup-1"
// (the newest) to "<name>.backup-3", copies of the store as it was at the
// start of recent game runs.
class SqlitePrefsStore final : public PrefsStore {
public:
    using Warn = std::function<void(const std::string&)>;
    // The local time a damaged file's new name is stamped with (the
    // program's clock, so a headless run names it the same on any day).
    using LocalTime = std::function<std::tm()>;

    static constexpr int kBackupCount = 3;

    // Opens or creates the store at path, creating missing parent folders.
    // Processes opening one path take turns (a second one waits up to the
    // busy timeout), so a store being created is never taken for a bad one.
    // A file that is damaged is renamed, with its -wal and -shm, to
    // "<name>.corrupt-<YYYYMMDD-HHMMSS>" (never deleted), with a warning, and
    // a fresh store takes its place, filled from the newest good backup. A
    // file that cannot be read, is someone else's database, or was written by
    // a newer format is left exactly as it is. Null when no store can be had
    // (already warned); the caller then plays without saving. With
    // makeBackup (a game run), the store as found becomes backup 1 unless it
    // is what backup 1 already holds.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& path, Warn warn,
                                                  const LocalTime& now, bool makeBackup = false);

    struct Backup {
        int number = 0;  // 1 is the newest
        std::filesystem::path file;
        int keys = 0;
        std::string problem;  // why it cannot be restored, or empty
    };
    // The backups kept beside the store at path, newest first.
    static std::vector<Backup> Backups(const std::filesystem::path& path);

    // Replaces the whole store with backup number's contents, after keeping
    // the store as it was as backup 1 (so a restore can be undone). Empty
    // when done, else why not (nothing was changed).
    std::string RestoreBackup(int number);

    ~SqlitePrefsStore() override;
    SqlitePrefsStore(const SqlitePrefsStore&) = delete;
    SqlitePrefsStore& operator=(const SqlitePrefsStore&) = delete;

    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const override;
    bool DeleteKey(const std::string& key) override;
    std::vector<PrefEntry> List() const override;

    const std::filesystem::path& Path() const { return _path; }

protected:
    bool Store(const PrefEntry& entry) override;
    std::optional<int> StoreIncrement(const std::string& key) override;

private:
    SqlitePrefsStore(std::filesystem::path path, Warn warn, sqlite3* db);

    bool PrepareStatements();
    std::optional<decltype(PrefEntry::value)> Find(const std::string& key) const;
    std::string FailureLine(const char* action, const std::string& key) const;
    void ReportFailure(const char* action, const std::string& key) const;
    // A write that did not reach the file: warned, and kept as the save problem.
    void ReportSaveFailure(const std::string& line);

    std::filesystem::path _path;
    Warn _warn;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _increment = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _list = nullptr;
};

}  // namespace platform
