/*
 * Tests the bot that plays the game, from the command line down to single frames. BotRunTest runs
 * the real program once for each of two job counts and lets its tests read the reports left in a
 * shared folder. BotInProcess builds an engine in this process instead, with the bot added as a
 * system that hears the trace, so that a test can look at guns, runners and rockets after each
 * frame. The remaining tests check how bad options are refused and how the SVG bar chart treats
 * names and missing values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "app/BotPlayer.h"
#include "app/Runtime.h"
#include "app/ScriptHooks.h"
#include "app/SvgChart.h"
#include "contestants/NpcController.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefsStore.h"
#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"
#include "weapons/BoomstickBullet.h"
#include "weapons/RapidFireGun.h"
#include "weapons/Scope.h"

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

// Puts the subcommand and the assets folder before the test's own arguments, and returns the exit
// code and output for the caller to judge.
testing_support::ProgramResult Sim(std::vector<std::string> args) {
    args.insert(args.begin(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS});
    return RunProgram(FREEZESHOT_EXE, args);
}

// One bot run over both ends of the skill range, shared by the tests below.
class BotRunTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, since two full runs are too slow to repeat for
    // each test. The two runs differ in --jobs and in the report's name, jobs1 or jobs4. Skill 1
    // is listed first, which is why the tests find it at bySkill[0] and skill 0 at bySkill[1].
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
    // Static because googletest makes a new fixture object for each test, while the folder must
    // last for the whole suite. SetUpTestSuite creates it and TearDownTestSuite deletes it.
    static inline TempDir* dir = nullptr;
};

// Compares the files as text, so even a different order of levels or fields between one job and
// four would fail. The check for an empty file keeps two missing reports from passing as equal.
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

TEST_F(BotRunTest, TheReportExplainsTheBalanceByCauseLightAndKill) {
    const nlohmann::json report = Report();
    int lost = 0;
    int reds = 0;
    int kills = 0;
    for (const auto& skill : report["bySkill"]) {
        // Looks at the skill's own row and at its first map's row, as both must carry the same set
        // of figures.
        for (const auto* row : {&skill, &skill["maps"][0]}) {
            for (const char* field : {"losses", "withAllFailRed", "withoutAllFailRed", "killsPerMinute",
                                      "meanSecondsBetweenKills", "byRed"}) {
                EXPECT_TRUE(row->contains(field)) << field;
            }
        }
        for (const auto& [cause, count] : skill["losses"].items()) {
            lost += count.get<int>();
        }
        // A level belongs to one of the two groups and never both, so their level counts add up to
        // the skill's 12.
        EXPECT_EQ(
            skill["withAllFailRed"]["levels"].get<int>() + skill["withoutAllFailRed"]["levels"].get<int>(),
            skill["levels"]);
        ASSERT_FALSE(skill["byRed"].empty());
        EXPECT_EQ(skill["byRed"][0]["red"], 1);
        EXPECT_EQ(skill["byRed"][0]["levels"], skill["levels"]);  // every level sees a first red
    }
    // Holds if each lost level is counted under exactly one cause: a loss with an unlisted reason,
    // or one counted twice, would break the sum.
    EXPECT_EQ(lost, report["total"]["levels"].get<int>() - report["total"]["passed"].get<int>());
    // What the bot heard of each level reaches the report.
    for (const auto& level : report["levels"]) {
        reds += level["reds"].get<int>();
        kills += level["kills"].get<int>();
        // One slot for each red light and one more, slot 0, for the time before the first: a level
        // with 3 reds has 4 slots.
        EXPECT_EQ(level["markedByRed"].size(), level["reds"].get<std::size_t>() + 1) << level.dump();
    }
    EXPECT_GT(reds, 0);
    EXPECT_GT(kills, 0);
    EXPECT_GT(report["bySkill"][0]["killsPerMinute"].get<double>(), 0.0);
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
    // The reported command begins with the bare program name, which need not be on the path here,
    // so it is swapped for the built executable. The added --report sends the replay's results to
    // a file of their own, leaving the suite's reports alone.
    command = std::string("'") + FREEZESHOT_EXE + "' " + command.substr(program.size()) + " --report '" +
              replay.string() + "'";
    const auto trace = dir->Path() / "level.jsonl";
    // The command names its trace file without a folder, so it must run inside the temporary one
    // for level.jsonl to land where the last check looks.
    command = "cd '" + dir->Path().string() + "' && " + command;
    const auto result = RunProgram("/bin/sh", {"-c", command});
    ASSERT_EQ(result.exitCode, 0) << command << "\n" << result.err;
    const nlohmann::json again = nlohmann::json::parse(ReadFile(replay.string() + ".json"));
    // The replay goes through the session's earlier levels first, so the failed one comes last.
    const nlohmann::json& last = again["levels"].back();
    EXPECT_FALSE(last["passed"].get<bool>());
    EXPECT_EQ(last["map"], failure["map"]);
    EXPECT_EQ(last["reason"], failure["reason"]);
    // The original's record of that level.
    for (const auto& level : report["levels"]) {
        // Skill, session and level index together pick out one level of the run; the session
        // number alone would not say which of its levels failed.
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
    // There is no break, so when both paths exist the later one is used.
    for (const char* candidate : browsers) {
        if (std::filesystem::exists(candidate)) {
            browser = candidate;
        }
    }
    if (browser.empty()) {
        GTEST_SKIP() << "no chromium on this machine (scripts/setup installs it)";
    }
    const auto page = dir->Path() / "jobs1.html";
    // The temporary profile folder keeps the run apart from any browser already in use, and
    // --dump-dom prints the page after loading. With logging sent to stderr, console messages and
    // uncaught errors appear in result.err, where the checks below search for them.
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

// A bot of skill 1 playing in this process, with the given guns, so a test
// can watch the game under it frame by frame.
class BotInProcess {
public:
    // The preferences are written after the engine is built and before the first scene starts, so
    // the scene begins with this map and these guns. The level is one above the map: map 0 goes
    // with level 1. Preferences stay in memory, so no test leaves any behind for another. The
    // bot's callback keeps this object's address, so the object must not be copied or moved.
    BotInProcess(const std::string& mainGun, const std::string& secondaryGun, int map, std::uint64_t seed) {
        app::Options options;
        options.assetsDir = FREEZESHOT_TEST_ASSETS;
        options.prefsPath = ":memory:";
        options.seed = seed;
        options.logLevel = "off";
        engine = app::BuildEngine(options, FREEZESHOT_EXE, true);
        platform::PrefsStore& prefs = engine->GetPrefs();
        prefs.SetInt("currentMap", map);
        prefs.SetInt("level", map + 1);
        prefs.SetString("currentMainGun", mainGun);
        prefs.SetString("currentSecondaryGun", secondaryGun);
        auto* bot = engine->AddSystem(std::make_unique<app::BotPlayer>(
            app::BotSkill{1.0}, seed, app::MakeScriptHooks(),
            [this](const app::BotLevelRecord& record) { levels.push_back(record); }));
        // The bot learns what happens from trace events. The engine owns both the trace and the
        // bot, so the plain pointer is good for as long as the engine lives.
        engine->GetTrace().SetListener([bot](const platform::TraceEvent& event) { bot->Hear(event); });
        app::StartScene(*engine, 0);
        input = engine->GetSystem<platform::Input>();
    }
    // The level manager while a level is in play, else null.
    game::GeneralManager* InPlay() const {
        game::GeneralManager* manager = game::GeneralManager::Instance.Get();
        return manager != nullptr && manager->CurrentState() == game::GameState::Play ? manager : nullptr;
    }
    // Plays until `count` levels are over (or the frames run out), calling
    // `watch` after every frame.
    void PlayLevels(std::size_t count, const std::function<void()>& watch) {
        // The limit is 36,000 frames, ten minutes of play at 60 frames a second, so a stuck bot
        // fails the test and does not hang it. The count is of all levels since the object was
        // made.
        for (int frame = 0; frame < 60 * 60 * 10 && levels.size() < count; ++frame) {
            engine->Frame(1.0 / 60.0);
            watch();
        }
        // A failed ASSERT leaves just this method; the calling test carries on to its own checks.
        ASSERT_GE(levels.size(), count) << "the bot did not get through its levels";
    }
    // True just in the frame the press begins, and just for a press at the exact centre of the
    // screen, so a tap on a button elsewhere is not counted as a shot.
    bool FingerWentDownOnTheView() const {
        return input->GetMouseButtonDown(0) && input->MousePosition() == engine->ScreenSize() * 0.5f;
    }

    std::unique_ptr<platform::Engine> engine;
    platform::Input* input = nullptr;
    std::vector<app::BotLevelRecord> levels;
};

TEST(BotPlay, EveryPressOfASingleShotRifleIsTakenByTheGun) {
    // The Classic turns touch off while its shot is under way and drops a
    // press made then; holding such a press fires nothing.
    BotInProcess bot("Classic", "Punisher", 0, 7);
    int presses = 0;
    int dropped = 0;
    bot.PlayLevels(2, [&] {
        game::GeneralManager* manager = bot.InPlay();
        if (manager != nullptr && bot.FingerWentDownOnTheView()) {
            ++presses;
            // This runs after the frame that took the press, when a gun that accepted it has
            // waitRaycast set. A press that leaves it unset was dropped.
            dropped += manager->SceneScope()->waitRaycast ? 0 : 1;
        }
    });
    // Without enough presses the check for none dropped would prove nothing.
    EXPECT_GT(presses, 10);
    EXPECT_EQ(dropped, 0) << "of " << presses << " presses";
}

TEST(BotPlay, ARapidFireGunSweepsAMarkedCrowdInOneHold) {
    // A release loses the 1.5 s spin-up: a good hand keeps the finger down
    // from one marked runner to the next.
    BotInProcess bot("Classic", "Little Guy", 0, 11);
    // Runners seen marked and alive in an earlier frame, still waiting to be shot.
    std::vector<platform::Ref<game::NpcController>> marked;
    int killsThisHold = 0;
    int mostInOneHold = 0;
    bot.PlayLevels(2, [&] {
        game::GeneralManager* manager = bot.InPlay();
        if (manager == nullptr) {
            return;
        }
        const bool rapidFire =
            dynamic_cast<const game::RapidFireGun*>(manager->SceneScope()->CurrentGunComponent()) != nullptr;
        // Lifting the finger or changing to another kind of gun ends the hold and starts the count
        // again from 0. This comes before the deaths are counted, so a kill in the frame of
        // release is not credited to the hold.
        if (!bot.input->GetMouseButton(0) || !rapidFire) {
            killsThisHold = 0;
        }
        // A runner who is dead or whose object is gone leaves the list whether or not the gun is
        // firing, so an old death cannot be credited to a later hold. Three such deaths under one
        // unbroken hold take the count from 1 to 3.
        for (auto it = marked.begin(); it != marked.end();) {
            const game::ContestantBase* runner = it->Get();
            if (runner == nullptr || runner->IsDead()) {
                killsThisHold += rapidFire && bot.input->GetMouseButton(0) ? 1 : 0;
                it = marked.erase(it);
            } else {
                ++it;
            }
        }
        mostInOneHold = std::max(mostInOneHold, killsThisHold);
        // New marks are added after the deaths are counted. The search keeps a runner from being
        // listed twice, which would count one death as two kills.
        for (const auto& runner : manager->playerList) {
            if (runner.Get() != nullptr && runner->SuddenDeath() && !runner->IsDead() &&
                std::find(marked.begin(), marked.end(), runner) == marked.end()) {
                marked.emplace_back(runner.Get());
            }
        }
    });
    EXPECT_GE(mostInOneHold, 3);
    for (const app::BotLevelRecord& level : bot.levels) {
        EXPECT_EQ(level.mistakes, 0) << "the stream was swept over a runner who did nothing wrong";
    }
}

TEST(BotPlay, RocketsAreSentWhereTheRunningBossWillBe) {
    // A rocket takes a while to get there; one sent at where the boss was
    // flies behind him.
    BotInProcess bot("Classic", "Demolisher", 0, 3);
    // Rockets already counted as fired whose end has not been seen yet.
    std::vector<platform::Ref<game::BoomstickBullet>> inFlight;
    int fired = 0;
    int hits = 0;
    bot.PlayLevels(10, [&] {
        // Asks for the manager directly and not through InPlay, because a rocket may still be
        // flying after the level has left the Play state.
        game::GeneralManager* manager = game::GeneralManager::Instance.Get();
        if (manager == nullptr) {
            return;
        }
        if (manager->CurrentState() == game::GameState::Play && !manager->BossActive()) {
            manager->DeveloperInstantBossLevel();  // straight to the boss, who runs
        }
        // With the runners gone, a rocket explodes only on the boss.
        for (auto it = inFlight.begin(); it != inFlight.end();) {
            const game::BoomstickBullet* rocket = it->Get();
            // A rocket found exploded is a hit. One whose object has gone without being seen to
            // explode is a miss, and both leave the list.
            if (rocket == nullptr || rocket->Exploded()) {
                hits += rocket != nullptr ? 1 : 0;
                it = inFlight.erase(it);
            } else {
                ++it;
            }
        }
        for (const auto& object : bot.engine->ActiveScene().Objects()) {
            auto* rocket = object->GetComponent<game::BoomstickBullet>();
            // Rockets not yet launched are passed over, and the search stops one in flight from
            // being counted again in each later frame.
            if (rocket != nullptr && rocket->Fired() && !rocket->Exploded() &&
                std::find(inFlight.begin(), inFlight.end(), platform::Ref<game::BoomstickBullet>(rocket)) ==
                    inFlight.end()) {
                inFlight.emplace_back(rocket);
                ++fired;
            }
        }
    });
    ASSERT_GT(fired, 3);
    // At least three rockets in four must hit: with 8 fired, 6 hits give 24 against 24 and pass,
    // while 5 give 20 and fail. Multiplying keeps it in whole numbers. A rocket still in flight at
    // the end counts as fired but not as a hit.
    EXPECT_GE(hits * 4, fired * 3) << hits << " of " << fired << " rockets hit";
}

TEST(BotCommand, BadBotOptionsExitTwoWithOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string expected;
    };
    // Each expected text is a part of the error message, not the whole. The "nan" row matters
    // because comparisons of NaN with 0 and 1 are false, so a test for below 0 or above 1 would
    // let it through. The empty items in "0,,1" and "0.5," must be refused too, not skipped.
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
    // The message names the file with its .json ending, although the option was given without one.
    EXPECT_NE(result.err.find("--report: cannot write /nonexistent/folder/r.json"), std::string::npos)
        << result.err;
}

TEST(SvgChart, NamesAreEscapedAndMissingValuesDrawNoBar) {
    // One series over two categories: A&B has the value 2 and C has none. The title, the category
    // and the series name hold characters that would break the markup if written as they are.
    app::BarChart chart{"Boss <time> & more", " s", {"A&B", "C"}, {{"skill \"1\"", {2.0, std::nullopt}}}, {}};
    const std::string svg = app::BarChartSvg(chart);
    EXPECT_NE(svg.find("Boss &lt;time&gt; &amp; more"), std::string::npos);
    EXPECT_NE(svg.find("A&amp;B"), std::string::npos);
    EXPECT_EQ(svg.find("A&B"), std::string::npos);
    // One bar (with its tooltip) and one legend swatch.
    std::size_t tooltips = 0;
    // Each bar carries its tooltip in a title element, so counting those counts the bars: one for
    // A&B and none for C. Searching on from at + 1 moves past the match just found.
    for (std::size_t at = svg.find("<title>"); at != std::string::npos; at = svg.find("<title>", at + 1)) {
        ++tooltips;
    }
    EXPECT_EQ(tooltips, 1u);
    EXPECT_NE(svg.find("skill &quot;1&quot;, A&amp;B: 2 s"), std::string::npos);
}

}  // namespace
