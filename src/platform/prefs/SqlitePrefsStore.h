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
    // (already warned); the caller then plays without saving. A path that is
    // there but is not a regular file (a device, a FIFO, a folder) is never
    // opened, nor anything made beside it. For a game run (gameRun), the store
    // as found becomes backup 1 unless it is what backup 1 already holds, and
    // the file is held in use (a shared flock) for as long as the store lives,
    // so a restore refuses to change it under the running game.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& path, Warn warn,
                                                  const LocalTime& now, bool gameRun = false);

    struct Backup {
        int number = 0;  // 1 is the newest
        std::filesystem::path file;
        int keys = 0;
        std::string problem;  // why it cannot be restored, or empty
    };
    // Where backup number of the store at path lives.
    static std::filesystem::path BackupFile(const std::filesystem::path& path, int number);
    // The backups kept beside the store at path, newest first. Each is only
    // read (nothing is made beside it); one that is not a regular file is
    // listed as one that cannot be restored, never opened.
    static std::vector<Backup> Backups(const std::filesystem::path& path);

    // Replaces the whole store with backup number's contents, after keeping
    // the store as it was as backup 1 (so a restore can be undone). Empty
    // when done, else why not (nothing was changed); refused while a game run
    // in another process (or another store object) holds the file.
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
    SqlitePrefsStore(std::filesystem::path path, Warn warn, sqlite3* db, bool gameRun);

    bool PrepareStatements();
    // Opens _useFd (once); false when the file cannot be opened for it.
    bool OpenUseFd();
    // Takes the exclusive flock for a restore; false while a game run holds
    // the file (a file system without flock counts as free).
    bool TakeSoleUse();
    std::optional<decltype(PrefEntry::value)> Find(const std::string& key) const;
    std::string FailureLine(const char* action, const std::string& key) const;
    void ReportFailure(const char* action, const std::string& key) const;
    // Shortens the busy wait after a write that found the lock held, and
    // restores it after one that got through.
    void NoteWriteOutcome(int rc);
    // A write that did not reach the file: warned, and kept as the save problem.
    void ReportSaveFailure(const std::string& line);

    std::filesystem::path _path;
    Warn _warn;
    sqlite3* _db = nullptr;
    // Our own descriptor of the file, for the flock that says a game is
    // using it. Closed only after _db: closing any descriptor of a file drops
    // every fcntl lock this process holds on it, SQLite's included.
    int _useFd = -1;
    bool _gameRun = false;
    bool _lockHeldLong = false;  // the last write failed on the lock
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _increment = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _list = nullptr;
};

}  // namespace platform
