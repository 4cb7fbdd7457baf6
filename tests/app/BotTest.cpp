#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/SvgChart.h"
#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

testing_support::ProgramResult Sim(std::vector<std::string> args) {
    args.insert(args.begin(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS});
    return RunProgram(FREEZESHOT_EXE, args);
}

// One bot run over both ends of the skill range, shared by the tests below.
class BotRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir();
        for (const char* jobs : {"1", "4"}) {
            const auto result =
                Sim({"--bot", "--skill", "1,0", "--levels", "12", "--seed", "40", "--jobs", jobs, "--report",
                     (dir->Path() / (std::string("jobs") + jobs)).string()});
            ASSERT_EQ(result.exitCode, 0) << result.err;
        }
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    static nlohmann::json Report() { return nlohmann::json::parse(ReadFile(dir->Path() / "jobs1.json")); }
    static inline TempDir* dir = nullptr;
};

TEST_F(BotRunTest, TheReportIsTheSameWhateverTheNumberOfJobs) {
    const std::string one = ReadFile(dir->Path() / "jobs1.json");
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, ReadFile(dir->Path() / "jobs4.json"));
    EXPECT_EQ(ReadFile(dir->Path() / "jobs1.html"), ReadFile(dir->Path() / "jobs4.html"));
}

TEST_F(BotRunTest, ATrueHandPassesMoreAndNeverShootsARunnerWhoDidNothingWrong) {
    const nlohmann::json report = Report();
    const auto& skills = report["bySkill"];
    ASSERT_EQ(skills.size(), 2u);
    const auto& best = skills[0];
    const auto& worst = skills[1];
    EXPECT_EQ(best["skill"], 1.0);
    EXPECT_EQ(best["levels"], 12);
    EXPECT_EQ(worst["levels"], 12);
    EXPECT_GT(best["passed"].get<int>(), worst["passed"].get<int>());
    EXPECT_EQ(best["meanMistakes"], 0.0);
    EXPECT_GT(worst["meanMistakes"].get<double>(), 0.0);
    // Every level of the run is told, each once.
    EXPECT_EQ(report["levels"].size(), 24u);
}

TEST_F(BotRunTest, AFailedLevelsCommandPlaysItAgain) {
    const nlohmann::json report = Report();
    ASSERT_FALSE(report["failures"].empty());
    // A failure deep in a session replays the levels before it too.
    const nlohmann::json failure = report["failures"].back();
    std::string command = failure["command"].get<std::string>();
    const std::string program = "freezeshot ";
    ASSERT_EQ(command.rfind(program, 0), 0u) << command;
    const auto replay = dir->Path() / "replay";
    command = std::string("'") + FREEZESHOT_EXE + "' " + command.substr(program.size()) + " --report '" +
              replay.string() + "'";
    const auto trace = dir->Path() / "level.jsonl";
    command = "cd '" + dir->Path().string() + "' && " + command;
    const auto result = RunProgram("/bin/sh", {"-c", command});
    ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.err;
    const nlohmann::json again = nlohmann::json::parse(ReadFile(replay.string() + ".json"));
    const nlohmann::json& last = again["levels"].back();
    EXPECT_FALSE(last["passed"].get<bool>());
    EXPECT_EQ(last["map"], failure["map"]);
    EXPECT_EQ(last["reason"], failure["reason"]);
    // The original's record of that level.
    for (const auto& level : report["levels"]) {
        if (level["skill"] == failure["skill"] && level["session"] == failure["session"] &&
            level["levelIndex"] == failure["levelIndex"]) {
            EXPECT_EQ(last["seconds"], level["seconds"]);
            EXPECT_EQ(last["shots"], level["shots"]);
        }
    }
    EXPECT_GT(std::filesystem::file_size(trace), 1000u);
}

// The page is opened as a person would, in a real browser: it must load
// with no script error and show its charts.
TEST_F(BotRunTest, TheReportPageLoadsInABrowserWithoutScriptErrors) {
    const char* browsers[] = {"/usr/bin/chromium", "/usr/bin/chromium-browser"};
    std::string browser;
    for (const char* candidate : browsers) {
        if (std::filesystem::exists(candidate)) {
            browser = candidate;
        }
    }
    if (browser.empty()) {
        GTEST_SKIP() << "no chromium on this machine (scripts/setup installs it)";
    }
    const auto page = dir->Path() / "jobs1.html";
    const auto result =
        RunProgram(browser, {"--headless", "--no-sandbox", "--disable-gpu", "--enable-logging=stderr",
                             "--v=0", "--user-data-dir=" + (dir->Path() / "browser").string(), "--dump-dom",
                             "file://" + page.string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.err.find("Uncaught"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find("CONSOLE"), std::string::npos) << result.err;
    EXPECT_NE(result.out.find("<svg"), std::string::npos);
    EXPECT_NE(result.out.find("Pass rate by map"), std::string::npos);
}

TEST(BotCommand, BadBotOptionsExitTwoWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {{"--bot", "--seconds", "5"}, "--bot needs --levels"},
        {{"--bot", "--levels", "2", "--skill", "1.5"}, "--skill takes numbers from 0 to 1"},
        {{"--bot", "--levels", "2", "--skill", "0,,1"}, "--skill takes numbers from 0 to 1"},
        {{"--bot", "--levels", "2", "--skill", "0.5,"}, "--skill takes numbers from 0 to 1"},
        {{"--bot", "--levels", "2", "--skill", "nan"}, "--skill takes numbers from 0 to 1"},
        {{"--bot", "--levels", "2", "--jobs", "0"}, "--jobs must be from 1 to"},
        {{"--bot", "--levels", "2", "--jobs", "2", "--trace", "t.jsonl"}, "need --jobs 1"},
        {{"--bot", "--levels", "2", "--script", "s.jsonl"}, "cannot follow a --script"},
        {{"--bot", "--levels", "2", "--prefs", "p.sqlite"}, "takes no --prefs"},
        {{"--bot", "--levels", "2", "--summary", "-"}, "not a --summary"},
        {{"--levels", "2", "--skill", "1"}, "go with --bot"},
        {{"--levels", "2", "--report", "r"}, "go with --bot"},
        // The report would name a map and a gun the sessions never played.
        {{"--bot", "--levels", "2", "--bot-map", "6"}, "--bot-map must be a map from 0 to 5; got 6"},
        {{"--bot", "--levels", "2", "--bot-map", "-1"}, "--bot-map must be a map from 0 to 5; got -1"},
        {{"--bot", "--levels", "2", "--bot-gun", "Nope"},
         "--bot-gun must be one of the guns (Classic, Classic Russian, Serial Nightmare, Serial Killer, "
         "Punisher, Headbanger, Little Guy, Demolisher, Wildfire, Ray Driver, Boomstick, Hanos Killer); got "
         "'Nope'"},
        {{"--bot", "--levels", "2", "--bot-gun", "classic"}, "--bot-gun must be one of the guns"},
    };
    for (const Case& c : cases) {
        const auto result = Sim(c.args);
        EXPECT_EQ(result.exitCode, 2) << c.expected;
        EXPECT_NE(result.err.find(c.expected), std::string::npos) << result.err;
    }
}

TEST(BotCommand, AReportThatCannotBeWrittenIsAnError) {
    const auto result = Sim({"--bot", "--levels", "1", "--skill", "1", "--report", "/nonexistent/folder/r"});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_NE(result.err.find("--report: cannot write /nonexistent/folder/r.json"), std::string::npos)
        << result.err;
}

TEST(SvgChart, NamesAreEscapedAndMissingValuesDrawNoBar) {
    app::BarChart chart{"Boss <time> & more", " s", {"A&B", "C"}, {{"skill \"1\"", {2.0, std::nullopt}}}, {}};
    const std::string svg = app::BarChartSvg(chart);
    EXPECT_NE(svg.find("Boss &lt;time&gt; &amp; more"), std::string::npos);
    EXPECT_NE(svg.find("A&amp;B"), std::string::npos);
    EXPECT_EQ(svg.find("A&B"), std::string::npos);
    // One bar (with its tooltip) and one legend swatch.
    std::size_t tooltips = 0;
    for (std::size_t at = svg.find("<title>"); at != std::string::npos; at = svg.find("<title>", at + 1)) {
        ++tooltips;
    }
    EXPECT_EQ(tooltips, 1u);
    EXPECT_NE(svg.find("skill &quot;1&quot;, A&amp;B: 2 s"), std::string::npos);
}

}  // namespace
