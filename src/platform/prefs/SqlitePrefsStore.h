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
// process being killed. Problems never throw into the game; they are reported
// as one line through the warn callback given to Open.
class SqlitePrefsStore final : public PrefsStore {
public:
    using Warn = std::function<void(const std::string&)>;
    // The local time a damaged file's new name is stamped with (the
    // program's clock, so a headless run names it the same on any day).
    using LocalTime = std::function<std::tm()>;

    // Opens or creates the store at path, creating missing parent folders. A
    // file that is damaged or not ours is renamed to
    // "<name>.corrupt-<YYYYMMDD-HHMMSS>" (never deleted), with a warning, and
    // a fresh store takes its place. Null only when no store can be had at
    // path at all (already warned); the caller then plays without saving.
    static std::unique_ptr<SqlitePrefsStore> Open(const std::filesystem::path& path, Warn warn,
                                                  const LocalTime& now);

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

private:
    SqlitePrefsStore(std::filesystem::path path, Warn warn, sqlite3* db);

    bool PrepareStatements();
    std::optional<decltype(PrefEntry::value)> Find(const std::string& key) const;
    void ReportFailure(const char* action, const std::string& key) const;

    std::filesystem::path _path;
    Warn _warn;
    sqlite3* _db = nullptr;
    sqlite3_stmt* _select = nullptr;
    sqlite3_stmt* _upsert = nullptr;
    sqlite3_stmt* _delete = nullptr;
    sqlite3_stmt* _list = nullptr;
};

}  // namespace platform
