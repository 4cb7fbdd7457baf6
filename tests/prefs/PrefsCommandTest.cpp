#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "FixedNow.h"

#include "TempDir.h"
#include "platform/prefs/PrefsCommand.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace platform {
namespace {

namespace fs = std::filesystem;
using Value = decltype(PrefEntry::value);

struct CommandCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    // Empty: nothing may be written to err. Otherwise one line containing this.
    std::string errContains;
    // For a successful change: the key and what it must hold afterwards
    // (nullopt: the key must be gone).
    std::optional<std::pair<std::string, std::optional<Value>>> afterwards;
};

void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

const std::vector<PrefEntry>& Seed() {
    static const std::vector<PrefEntry> seed = {
        {"alpha", -3},
        {"beta", 0.1f},
        {"gamma", std::string("two\twords")},
        {"omega", std::string("\x1b[2Jbell\x07"
                              "del\x7f")},
    };
    return seed;
}

std::unique_ptr<SqlitePrefsStore> OpenQuietly(const fs::path& path) {
    return SqlitePrefsStore::Open(
        path, [](const std::string& line) { ADD_FAILURE() << "warned: " << line; }, FixedNow);
}

class PrefsCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(PrefsCommandTest, ExitCodeOutputAndEffect) {
    const CommandCase& c = GetParam();
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    {
        auto store = OpenQuietly(path);
        for (const PrefEntry& entry : Seed()) {
            store->Set(entry);
        }
    }

    std::ostringstream out;
    std::ostringstream err;
    // As the program hands it over: the game reads "level" as an int.
    const KnownPrefTypes known{{"level", PrefType::Int}};
    EXPECT_EQ(RunPrefsCommand(c.args, path, FixedNow, out, err, known), c.exitCode);
    std::string expectedOut = c.out;
    if (const size_t at = expectedOut.find("{path}"); at != std::string::npos) {
        expectedOut.replace(at, 6, path.string());
    }
    EXPECT_EQ(out.str(), expectedOut);
    const std::string errText = err.str();
    if (c.errContains.empty()) {
        EXPECT_EQ(errText, "");
    } else {
        EXPECT_NE(errText.find(c.errContains), std::string::npos) << errText;
        EXPECT_EQ(std::count(errText.begin(), errText.end(), '\n'), 1) << errText;
        EXPECT_TRUE(errText.ends_with('\n')) << errText;
    }

    auto store = OpenQuietly(path);
    if (c.afterwards) {
        const std::string& key = c.afterwards->first;
        const std::optional<Value>& value = c.afterwards->second;
        const std::vector<PrefEntry> listed = store->List();
        const auto found =
            std::find_if(listed.begin(), listed.end(), [&](const PrefEntry& e) { return e.key == key; });
        if (value) {
            ASSERT_NE(found, listed.end()) << key;
            EXPECT_EQ(found->value, *value);
        } else {
            EXPECT_EQ(found, listed.end()) << key;
        }
    } else {
        // Reads and every failure leave the file as it was.
        const std::vector<PrefEntry> listed = store->List();
        ASSERT_EQ(listed.size(), Seed().size());
        for (size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].key, Seed()[i].key);
            EXPECT_EQ(listed[i].value, Seed()[i].value);
        }
    }
}

using Args = std::vector<std::string>;
constexpr int kMin = std::numeric_limits<int>::min();

INSTANTIATE_TEST_SUITE_P(
    PrefsCommand, PrefsCommandTest,
    ::testing::Values(
        CommandCase{"List",
                    {"list"},
                    0,
                    "alpha\tint\t-3\nbeta\tfloat\t0.1\ngamma\tstring\ttwo\\twords\n"
                    "omega\tstring\t\\x1b[2Jbell\\x07del\\x7f\n",
                    "",
                    {}},
        CommandCase{"GetInt", {"get", "alpha"}, 0, "-3\n", "", {}},
        CommandCase{"GetFloatShortestForm", {"get", "beta"}, 0, "0.1\n", "", {}},
        CommandCase{"GetStringRaw", {"get", "gamma"}, 0, "two\twords\n", "", {}},
        CommandCase{"GetMissing", {"get", "missing"}, 1, "", "'missing'", {}},
        CommandCase{"SetInt", {"set", "x", "int", "42"}, 0, "", "", {{"x", Value(42)}}},
        CommandCase{"SetIntMin", {"set", "x", "int", "-2147483648"}, 0, "", "", {{"x", Value(kMin)}}},
        CommandCase{"SetFloat", {"set", "x", "float", "0.1"}, 0, "", "", {{"x", Value(0.1f)}}},
        CommandCase{"SetFloatExponent", {"set", "x", "float", "1e+10"}, 0, "", "", {{"x", Value(1e10f)}}},
        CommandCase{"SetChangesType", {"set", "alpha", "string", "3"}, 0, "", "", {{"alpha", Value("3")}}},
        CommandCase{"SetKnownKeyAsItsType", {"set", "level", "int", "7"}, 0, "", "", {{"level", Value(7)}}},
        CommandCase{"SetKnownKeyAsAnotherType",
                    {"set", "level", "float", "7.5"},
                    2,
                    "",
                    "'level' is read as int",
                    {}},
        CommandCase{"SetKnownKeyAsAString", {"set", "level", "string", "7"}, 2, "", "set it as int", {}},
        CommandCase{"SetEmptyString", {"set", "x", "string", ""}, 0, "", "", {{"x", Value("")}}},
        CommandCase{"IntTooBig", {"set", "x", "int", "2147483648"}, 2, "", "'2147483648'", {}},
        CommandCase{"IntTrailingJunk", {"set", "x", "int", "12abc"}, 2, "", "'12abc'", {}},
        CommandCase{"IntLeadingSpace", {"set", "x", "int", " 5"}, 2, "", "' 5'", {}},
        CommandCase{"IntEmpty", {"set", "x", "int", ""}, 2, "", "''", {}},
        CommandCase{"IntFromFloat", {"set", "x", "int", "1.5"}, 2, "", "'1.5'", {}},
        CommandCase{"FloatTooBig", {"set", "x", "float", "1e39"}, 2, "", "'1e39'", {}},
        CommandCase{"FloatNan", {"set", "x", "float", "nan"}, 2, "", "'nan'", {}},
        CommandCase{"FloatInfinity", {"set", "x", "float", "inf"}, 2, "", "'inf'", {}},
        CommandCase{"FloatSuffix", {"set", "x", "float", "1.5f"}, 2, "", "'1.5f'", {}},
        CommandCase{"UnknownType", {"set", "x", "bool", "1"}, 2, "", "'bool'", {}},
        CommandCase{"Delete", {"delete", "alpha"}, 0, "", "", {{"alpha", std::nullopt}}},
        CommandCase{"DeleteMissing", {"delete", "missing"}, 1, "", "'missing'", {}},
        CommandCase{"NoVerb", Args{}, 2, "", "usage:", {}},
        CommandCase{"UnknownVerb", {"frob"}, 2, "", "usage:", {}},
        CommandCase{"ListWithArgument", {"list", "alpha"}, 2, "", "usage:", {}},
        CommandCase{"GetWithoutKey", {"get"}, 2, "", "usage:", {}},
        CommandCase{"SetWithoutValue", {"set", "x", "int"}, 2, "", "usage:", {}},
        CommandCase{"DeleteTwoKeys", {"delete", "alpha", "beta"}, 2, "", "usage:", {}},
        // None yet is an answer, not a failure.
        CommandCase{"NoBackups", {"backups"}, 0, "no backups of {path}\n", "", {}},
        CommandCase{"RestoreMissingBackup", {"restore", "2"}, 1, "", "no backup 2", {}},
        // Only backups 1 to 3 can ever exist: any other number is bad usage.
        CommandCase{"RestoreAboveTheNewest", {"restore", "4"}, 2, "", "numbered 1 to 3", {}},
        CommandCase{"RestoreZero", {"restore", "0"}, 2, "", "numbered 1 to 3", {}},
        CommandCase{"RestoreNegative", {"restore", "-1"}, 2, "", "numbered 1 to 3", {}},
        CommandCase{"RestoreNotANumber", {"restore", "newest"}, 2, "", "'newest' is not a backup number", {}},
        CommandCase{"RestoreWithoutNumber", {"restore"}, 2, "", "usage:", {}}),
    [](const ::testing::TestParamInfo<CommandCase>& info) { return std::string(info.param.name); });

TEST(PrefsCommand, FileProblemsAreReportedOnErr) {
    TempDir dir;
    std::ostringstream out;
    std::ostringstream err;

    // Bad usage is caught before the file is touched.
    EXPECT_EQ(RunPrefsCommand({"frob"}, dir / "new/prefs.sqlite", FixedNow, out, err), 2);
    EXPECT_FALSE(fs::exists(dir / "new"));

    // A damaged file is moved aside, said so on err, and the command goes on.
    WriteFileBytes(dir / "prefs.sqlite", "not a database at all");
    err.str("");
    EXPECT_EQ(RunPrefsCommand({"list"}, dir / "prefs.sqlite", FixedNow, out, err), 0);
    EXPECT_NE(err.str().find(".corrupt-"), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");

    // No file can be made where a folder is a file.
    WriteFileBytes(dir / "blocker", "");
    err.str("");
    EXPECT_EQ(RunPrefsCommand({"set", "x", "int", "1"}, dir / "blocker/prefs.sqlite", FixedNow, out, err), 1);
    EXPECT_NE(err.str().find("blocker"), std::string::npos) << err.str();
}

TEST(PrefsCommand, BackupsAreListedAndOneIsRestored) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    for (int level = 1; level <= 3; ++level) {
        // As game launches make them: the store as found becomes backup 1.
        auto store = SqlitePrefsStore::Open(
            path, [](const std::string& line) { ADD_FAILURE() << line; }, FixedNow, true);
        ASSERT_NE(store, nullptr);
        store->SetInt("level", level);
        store->SetInt("launch." + std::to_string(level), 1);
    }
    WriteFileBytes(fs::path(path.string() + ".backup-3"), "scribbled over");

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPrefsCommand({"backups"}, path, FixedNow, out, err), 0);
    EXPECT_EQ(out.str(), fmt::format("1\t{0}.backup-1\t3 keys\n2\t{0}.backup-2\t2 keys\n"
                                     "3\t{0}.backup-3\tcannot be restored: is not a database\n",
                                     path.string()));
    EXPECT_EQ(err.str(), "");

    out.str("");
    EXPECT_EQ(RunPrefsCommand({"restore", "3"}, path, FixedNow, out, err), 1);
    EXPECT_NE(err.str().find("is not a database"), std::string::npos) << err.str();
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 3) << "a failed restore changed the store";

    err.str("");
    EXPECT_EQ(RunPrefsCommand({"restore", "2"}, path, FixedNow, out, err), 0);
    EXPECT_EQ(err.str(), "");
    EXPECT_NE(out.str().find("restored backup 2"), std::string::npos) << out.str();
    auto store = OpenQuietly(path);
    EXPECT_EQ(store->GetInt("level"), 1);
    EXPECT_FALSE(store->HasKey("launch.2"));
    store.reset();

    // The store as it was before the restore is the newest backup now.
    out.str("");
    EXPECT_EQ(RunPrefsCommand({"restore", "1"}, path, FixedNow, out, err), 0);
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 3);
}

// A game run holds its save for as long as it plays: a restore under it
// would be written over by the game's own progress, so it is refused and
// changes nothing; other commands and a second game go on beside it.
TEST(PrefsCommand, RestoreIsRefusedWhileAGameRunHoldsTheSave) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    const auto launch = [&] {
        return SqlitePrefsStore::Open(
            path, [](const std::string& line) { ADD_FAILURE() << line; }, FixedNow, true);
    };
    launch()->SetInt("level", 1);
    launch()->SetInt("level", 2);
    auto game = launch();  // backup 2 now holds level 1
    auto secondGame = launch();
    ASSERT_NE(game, nullptr);
    ASSERT_NE(secondGame, nullptr) << "two games may share one save";
    const std::vector<std::string> before = dir.Names();
    const std::string backupBytes = ReadFileBytes(path.string() + ".backup-1");

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPrefsCommand({"restore", "2"}, path, FixedNow, out, err), 1);
    const std::string refusal = err.str();
    EXPECT_NE(refusal.find("in use by a running game; quit the game first"), std::string::npos) << refusal;
    EXPECT_EQ(std::count(refusal.begin(), refusal.end(), '\n'), 1) << refusal;
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(game->GetInt("level"), 2);
    EXPECT_EQ(dir.Names(), before) << "a refused restore made or moved a file";
    EXPECT_TRUE(ReadFileBytes(path.string() + ".backup-1") == backupBytes)
        << "a refused restore changed backup 1";
    err.str("");
    EXPECT_EQ(RunPrefsCommand({"set", "handEdit", "int", "5"}, path, FixedNow, out, err), 0) << err.str();
    EXPECT_EQ(game->GetInt("handEdit"), 5);

    // Still refused while one game is left, and the game's own hold survives
    // a refused attempt (a failed upgrade of a flock may drop it).
    secondGame.reset();
    EXPECT_EQ(RunPrefsCommand({"restore", "2"}, path, FixedNow, out, err), 1);
    EXPECT_EQ(RunPrefsCommand({"restore", "2"}, path, FixedNow, out, err), 1);
    game.reset();
    err.str("");
    EXPECT_EQ(RunPrefsCommand({"restore", "2"}, path, FixedNow, out, err), 0) << err.str();
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 1);
}

// Listing and restoring read a backup without leaving anything beside it,
// even one in WAL mode (a store copied by hand), and never change it.
TEST(PrefsCommand, BackupsAreReadWithoutLeavingFilesBesideThem) {
    TempDir dir;
    const fs::path path = dir / "prefs.sqlite";
    OpenQuietly(path)->SetInt("level", 4);
    const fs::path backup = path.string() + ".backup-1";
    fs::copy_file(path, backup);
    const std::string bytes = ReadFileBytes(backup);
    ASSERT_TRUE(bytes.substr(18, 2) == std::string("\x02\x02")) << "the copy should be in WAL mode";
    OpenQuietly(path)->SetInt("level", 5);  // so the restore keeps the store as a backup of its own
    const std::vector<std::string> before = dir.Names();

    std::ostringstream out;
    std::ostringstream err;
    EXPECT_EQ(RunPrefsCommand({"backups"}, path, FixedNow, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), fmt::format("1\t{}\t1 keys\n", backup.string()));
    EXPECT_EQ(dir.Names(), before);
    EXPECT_EQ(RunPrefsCommand({"restore", "1"}, path, FixedNow, out, err), 0) << err.str();
    EXPECT_TRUE(ReadFileBytes(path.string() + ".backup-2") == bytes) << "the backup was changed";
    EXPECT_EQ(OpenQuietly(path)->GetInt("level"), 4);
    for (const std::string& name : dir.Names()) {
        EXPECT_FALSE(name.starts_with("prefs.sqlite.backup-") &&
                     (name.ends_with("-wal") || name.ends_with("-shm")))
            << name;
    }
}

}  // namespace
}  // namespace platform
