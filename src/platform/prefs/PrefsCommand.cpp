#include "platform/prefs/PrefsCommand.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <optional>
#include <system_error>
#include <variant>

#include <fmt/format.h>

#include "platform/prefs/SqlitePrefsStore.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

constexpr const char* kUsage =
    "usage: freezeshot prefs [--prefs PATH] list | get KEY | set KEY int|float|string VALUE | delete KEY | "
    "backups | restore N";

int Usage(std::ostream& err) {
    err << kUsage << '\n';
    return kBadUsage;
}

// Fills entry.value from text, or says in one line why text will not do.
std::optional<std::string> ParseValue(const std::string& type, const std::string& text, PrefEntry& entry) {
    const char* begin = text.data();
    const char* end = begin + text.size();
    if (type == "string") {
        entry.value = text;
        return std::nullopt;
    }
    if (type == "int") {
        int number = 0;
        const auto [ptr, ec] = std::from_chars(begin, end, number);
        if (ec == std::errc::result_out_of_range) {
            return fmt::format("prefs: '{}' is out of range for an int", text);
        }
        if (ec != std::errc() || ptr != end) {
            return fmt::format("prefs: '{}' is not an int", text);
        }
        entry.value = number;
        return std::nullopt;
    }
    if (type == "float") {
        float number = 0.0f;
        const auto [ptr, ec] = std::from_chars(begin, end, number);
        if (ec == std::errc::result_out_of_range) {
            return fmt::format("prefs: '{}' is out of range for a float", text);
        }
        if (ec != std::errc() || ptr != end) {
            return fmt::format("prefs: '{}' is not a float", text);
        }
        if (!std::isfinite(number)) {
            return fmt::format("prefs: '{}' is not a finite float", text);
        }
        entry.value = number;
        return std::nullopt;
    }
    return fmt::format("prefs: '{}' is not a type (use int, float or string)", type);
}

std::string FormatValue(const decltype(PrefEntry::value)& value) {
    // fmt's plain {} prints a float in the shortest form that reads back to
    // the same float, so list output can be fed straight back to set.
    return std::visit([](const auto& v) { return fmt::format("{}", v); }, value);
}

// list prints one entry a line and tab-separated columns, so a tab or line
// break inside a key or string must not appear raw, nor any other control
// byte (an escape sequence would drive the terminal instead of being shown).
std::string Escape(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '\\':
                escaped += "\\\\";
                break;
            case '\t':
                escaped += "\\t";
                break;
            case '\n':
                escaped += "\\n";
                break;
            case '\r':
                escaped += "\\r";
                break;
            default:
                if (byte < 0x20 || byte == 0x7f) {
                    escaped += fmt::format("\\x{:02x}", byte);
                } else {
                    escaped += c;
                }
                break;
        }
    }
    return escaped;
}

std::optional<int> ParseBackupNumber(const std::string& text) {
    int number = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return number;
}

}  // namespace

int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& prefsPath,
                    const std::function<std::tm()>& now, std::ostream& out, std::ostream& err,
                    const KnownPrefTypes& known) {
    // Check the whole command line before touching the file, so a typo never
    // creates or rewrites anything.
    if (args.empty()) {
        return Usage(err);
    }
    const std::string& verb = args[0];
    const size_t expectedArgs = verb == "list" || verb == "backups"                      ? 1
                                : verb == "get" || verb == "delete" || verb == "restore" ? 2
                                : verb == "set"                                          ? 4
                                                                                         : 0;
    if (args.size() != expectedArgs) {
        return Usage(err);
    }
    PrefEntry entry;
    if (verb == "set") {
        entry.key = args[1];
        if (const auto reason = ParseValue(args[2], args[3], entry)) {
            err << *reason << '\n';
            return kBadUsage;
        }
        // The program would read a key stored as another type as its default.
        if (const auto type = known.find(entry.key); type != known.end() && type->second != entry.Type()) {
            err << fmt::format("prefs: '{}' is read as {} by the game; set it as {}, not {}", entry.key,
                               PrefTypeName(type->second), PrefTypeName(type->second), args[2])
                << '\n';
            return kBadUsage;
        }
    }
    std::optional<int> backupNumber;
    if (verb == "restore") {
        backupNumber = ParseBackupNumber(args[1]);
        if (!backupNumber) {
            err << fmt::format("prefs: '{}' is not a backup number (see `freezeshot prefs backups`)", args[1])
                << '\n';
            return kBadUsage;
        }
        if (*backupNumber < 1 || *backupNumber > SqlitePrefsStore::kBackupCount) {
            err << fmt::format("prefs: there is no backup {} (they are numbered 1 to {})", *backupNumber,
                               SqlitePrefsStore::kBackupCount)
                << '\n';
            return kBadUsage;
        }
    }
    if (verb == "backups") {
        const auto backups = SqlitePrefsStore::Backups(prefsPath);
        if (backups.empty()) {
            // An answer, not a failure: a save that has never been launched
            // twice has none yet.
            out << fmt::format("no backups of {}", prefsPath.string()) << '\n';
            return kOk;
        }
        for (const SqlitePrefsStore::Backup& backup : backups) {
            out << backup.number << '\t' << Escape(backup.file.string()) << '\t'
                << (backup.problem.empty() ? fmt::format("{} keys", backup.keys)
                                           : "cannot be restored: " + Escape(backup.problem))
                << '\n';
        }
        return kOk;
    }

    std::error_code missing;
    if (verb == "restore") {
        // Said before the store is opened, so a restore of nothing makes nothing.
        const fs::path file = SqlitePrefsStore::BackupFile(prefsPath, *backupNumber);
        if (!fs::exists(fs::symlink_status(file, missing))) {
            err << fmt::format("prefs: could not restore {}: there is no backup {} ({} does not exist)",
                               prefsPath.string(), *backupNumber, file.string())
                << '\n';
            return kFailed;
        }
    }
    // Reading (or deleting from) a store that is not there must not make
    // one: it reads as empty.
    if (verb != "set" && verb != "restore" && !fs::exists(fs::symlink_status(prefsPath, missing))) {
        if (verb == "list") {
            return kOk;
        }
        err << fmt::format("prefs: no key '{}' in {} (there is no store there)", args[1], prefsPath.string())
            << '\n';
        return kFailed;
    }
    const auto store = SqlitePrefsStore::Open(
        prefsPath, [&](const std::string& line) { err << line << '\n'; }, now);
    if (!store) {
        return kFailed;
    }

    if (verb == "list") {
        for (const PrefEntry& listed : store->List()) {
            const std::string value = FormatValue(listed.value);
            out << Escape(listed.key) << '\t' << PrefTypeName(listed.Type()) << '\t'
                << (listed.Type() == PrefType::String ? Escape(value) : value) << '\n';
        }
        return kOk;
    }
    if (verb == "set") {
        store->Set(entry);
        return store->SaveProblem().empty() ? kOk : kFailed;
    }
    if (verb == "restore") {
        if (const std::string problem = store->RestoreBackup(*backupNumber); !problem.empty()) {
            err << fmt::format("prefs: could not restore {}: {}", prefsPath.string(), problem) << '\n';
            return kFailed;
        }
        out << fmt::format("restored backup {} into {}; the store as it was is now backup 1", *backupNumber,
                           prefsPath.string())
            << '\n';
        return kOk;
    }

    const std::string& key = args[1];
    if (verb == "get") {
        for (const PrefEntry& listed : store->List()) {
            if (listed.key == key) {
                out << FormatValue(listed.value) << '\n';
                return kOk;
            }
        }
    } else {
        if (store->DeleteKey(key)) {
            return kOk;
        }
        if (!store->SaveProblem().empty()) {
            return kFailed;  // the store has already said what went wrong
        }
    }
    err << fmt::format("prefs: no key '{}' in {}", key, prefsPath.string()) << '\n';
    return kFailed;
}

}  // namespace platform
