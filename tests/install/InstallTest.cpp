#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>

#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;

namespace {

// One install of this build into a temporary prefix, shared by the cases.
// The program must find everything from where it was installed: no
// --assets, no FREEZESHOT_ASSETS, and a working folder with nothing in it.
class InstallTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        unsetenv("FREEZESHOT_ASSETS");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LP_NUM_THREADS", "2", 0);
        dir = new testing_support::TempDir();
        prefix = dir->Path() / "prefix";
        installed =
            RunProgram(FREEZESHOT_CMAKE, {"--install", FREEZESHOT_BUILD_DIR, "--prefix", prefix.string()});
        fs::current_path(dir->Path());
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err; }

    static fs::path Program() { return prefix / "bin" / "freezeshot"; }

    static inline testing_support::TempDir* dir = nullptr;
    static inline fs::path prefix;
    static inline ProgramResult installed;
};

TEST_F(InstallTest, PutsTheProgramItsAssetsADesktopEntryAndAnIconInTheirPlaces) {
    EXPECT_TRUE(fs::is_regular_file(Program()));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/freezeshot/assets/scenes/Game.json"));
    // An install is a copy, never a link back into the source tree.
    EXPECT_FALSE(fs::is_symlink(prefix / "share/freezeshot/assets"));
    const std::string entry = ReadFile(prefix / "share/applications/freezeshot.desktop");
    ASSERT_FALSE(entry.empty());
    std::smatch exec;
    ASSERT_TRUE(std::regex_search(entry, exec, std::regex("\nExec=([^ \n]+)")));
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / exec[1].str())) << "the entry runs " << exec[1];
    std::smatch icon;
    ASSERT_TRUE(std::regex_search(entry, icon, std::regex("\nIcon=([^\n]+)")));
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/icons/hicolor/scalable/apps" / (icon[1].str() + ".svg")));
}

TEST_F(InstallTest, TellsItsVersionAndCommit) {
    const ProgramResult result = RunProgram(Program(), {"--version"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::regex_match(
        result.out,
        std::regex("freezeshot " FREEZESHOT_VERSION R"( \(commit ([0-9a-f]{12}(-modified)?|unknown)\)\n)")))
        << result.out;
}

// Through a link elsewhere (as from a folder on PATH), the program still
// finds the assets installed beside its real self.
TEST_F(InstallTest, RunsHeadlessFromThePrefixAndThroughALink) {
    fs::create_directories(dir->Path() / "links");
    const fs::path link = dir->Path() / "links" / "freezeshot";
    fs::create_symlink(Program(), link);
    for (const fs::path& program : {Program(), link}) {
        const ProgramResult result =
            RunProgram(program, {"sim", "--start-scene", "1", "--seconds", "2", "--summary", "-"});
        ASSERT_EQ(result.exitCode, 0) << program << ": " << result.err;
        EXPECT_EQ(nlohmann::json::parse(result.out)["scene"], 1);
    }
}

TEST_F(InstallTest, AProgramCopiedAwayFromItsAssetsSaysWhereItLooked) {
    fs::create_directories(dir->Path() / "alone");
    const fs::path copy = dir->Path() / "alone" / "freezeshot";
    fs::copy_file(Program(), copy);
    const ProgramResult result = RunProgram(copy, {"sim", "--seconds", "1"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("no assets beside the program (looked in " + (dir->Path() / "alone").string()),
              std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("--assets DIR"), std::string::npos);
}

#ifdef FREEZESHOT_HAS_WINDOW
// The window draws its text in the font fontconfig finds: a missing font
// would say "text is not drawn" in the trace.
TEST_F(InstallTest, PlaysInAWindowFromThePrefix) {
    const fs::path trace = dir->Path() / "play.jsonl";
    const ProgramResult result = RunProgram(
        Program(),
        {"play", "--size", "640x360", "--prefs", ":memory:", "--seconds", "1", "--trace", trace.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string lines = ReadFile(trace);
    EXPECT_NE(lines.find(R"("k":"scene","load":0)"), std::string::npos);
    EXPECT_EQ(lines.find("text is not drawn"), std::string::npos) << lines;
}
#endif

}  // namespace
