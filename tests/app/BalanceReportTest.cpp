/*
 * Builds bot level results by hand and checks the figures and the page made from them, with no
 * game run. Level gives a result of 60 seconds, the tests fill in its record, and Report numbers
 * the results, sends them through their JSON text and returns the finished report parsed back from
 * its own text. MapRow then finds one map's row within a skill's section. The expected numbers are
 * worked out from the records, so a change in how levels are grouped, summed or divided shows up
 * as a wrong figure.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/BalanceReport.h"

namespace {

using nlohmann::json;

// Skill 1.0 gets skillIndex 0 and any other value gets 1, so a test can mix at most two skills.
// The tests read skill 1.0 as bySkill[0] and the other as bySkill[1].
app::BotLevelResult Level(double skill, int map, bool passed, const std::string& reason) {
    app::BotLevelResult result;
    result.session.skill = skill;
    result.session.skillIndex = skill == 1.0 ? 0 : 1;
    result.record.map = map;
    result.record.passed = passed;
    result.record.reason = reason;
    result.record.seconds = 60.0;
    return result;
}

// Takes the levels by value, because the loop renumbers and replaces them; the caller's own list
// stays as it was and can be used for a second report.
json Report(std::vector<app::BotLevelResult> levels) {
    // Through the text a job hands the runner, as every level goes.
    for (auto& level : levels) {
        // The level's offset from the start of the vector is its position, so the sessions are
        // numbered 0, 1, 2 in the order given.
        level.session.index = static_cast<int>(&level - levels.data());
        level = app::LevelResultFromJson(json::parse(app::LevelResultJson(level).dump()));
    }
    return json::parse(app::MakeBalanceReport(levels, app::Options{}).dump());
}

// The result refers into the skill passed in, so that JSON must outlive it; do not pass a
// temporary.
const json& MapRow(const json& skill, int map) {
    for (const auto& row : skill["maps"]) {
        if (row["map"] == map) {
            return row;
        }
    }
    // Static, so the reference returned after a failure still points at a live (null) value and
    // the test can go on to report.
    static const json none;
    ADD_FAILURE() << "no map " << map;
    return none;
}

TEST(BalanceReport, LossesAreCountedByCauseWithAllFailEscapesApart) {
    struct Case {
        bool passed;
        std::string reason;
        int allFailRed;
        int map;
    };
    // An allFailRed above 0 puts a level in the withAllFailRed group, but it changes the cause of
    // a loss just for "escapes". The wrong shot with allFailRed 2 therefore stays under wrongShot,
    // and the three escapes split into one allFailEscapes and two escapes.
    const std::vector<Case> cases = {
        {false, "escapes", 3, 0},
        {false, "escapes", 0, 0},
        {false, "escapes", 0, 1},
        {false, "wrong shot", 2, 1},
        {false, "boss escaped", 0, 1},
        {false, "stuck", 0, 1},
        {true, "", 4, 0},
        {true, "", 0, 0},
    };
    std::vector<app::BotLevelResult> levels;
    for (const Case& c : cases) {
        levels.push_back(Level(1.0, c.map, c.passed, c.reason));
        levels.back().record.allFailRed = c.allFailRed;
    }
    const json report = Report(levels);
    const json skill = report["bySkill"][0];
    EXPECT_EQ(
        skill["losses"],
        json({{"allFailEscapes", 1}, {"escapes", 2}, {"wrongShot", 1}, {"bossEscaped", 1}, {"stuck", 1}}));
    EXPECT_EQ(report["total"]["losses"], skill["losses"]);
    // Map 0: an all-fail loss, an ordinary one, an all-fail pass and an ordinary pass.
    const json& map0 = MapRow(skill, 0);
    EXPECT_EQ(map0["losses"]["allFailEscapes"], 1);
    EXPECT_EQ(map0["losses"]["escapes"], 1);
    EXPECT_EQ(map0["losses"]["stuck"], 0);
    EXPECT_EQ(map0["withAllFailRed"], json({{"levels", 2}, {"passed", 1}, {"passRate", 50.0}}));
    EXPECT_EQ(map0["withoutAllFailRed"], json({{"levels", 2}, {"passed", 1}, {"passRate", 50.0}}));
    // Map 1 never warned: no rate to give, which is not 0 %.
    const json& map1 = MapRow(skill, 1);
    EXPECT_EQ(map1["withAllFailRed"]["levels"], 1);
    EXPECT_EQ(map1["withoutAllFailRed"], json({{"levels", 3}, {"passed", 0}, {"passRate", 0.0}}));
    // Level 4 is the escaped boss, with allFailRed 0. Reported alone it leaves the withAllFailRed
    // group with no levels, and a rate over none is null, not 0.
    const json map1Alone = Report({levels[4]})["bySkill"][0]["maps"][0];
    EXPECT_TRUE(map1Alone["withAllFailRed"]["passRate"].is_null());
}

TEST(BalanceReport, KillsAreTimedFromTheStartOfPlayOverAllTheTimePlayed) {
    auto a = Level(1.0, 2, true, "");
    a.record.seconds = 60.0;
    a.record.kills = 3;
    a.record.lastKillSeconds = 45.0;
    auto b = Level(1.0, 2, true, "");
    b.record.seconds = 30.0;
    b.record.kills = 1;
    b.record.lastKillSeconds = 15.0;
    auto none = Level(0.5, 2, false, "escapes");
    none.record.seconds = 20.0;
    const json report = Report({a, b, none});
    const json& best = report["bySkill"][0];
    // 4 kills in 1.5 minutes; 45 + 15 s before and between them.
    EXPECT_EQ(best["kills"], 4);
    EXPECT_DOUBLE_EQ(best["killsPerMinute"].get<double>(), 2.667);
    // The last kill times are summed over the levels and divided by all kills, (45 + 15) / 4 = 15.
    // The time played after a last kill counts in the rate per minute but not here.
    EXPECT_DOUBLE_EQ(best["meanSecondsBetweenKills"].get<double>(), 15.0);
    EXPECT_EQ(MapRow(best, 2)["killsPerMinute"], best["killsPerMinute"]);
    const json& worst = report["bySkill"][1];
    EXPECT_EQ(worst["killsPerMinute"], 0.0);
    // With no kills the rate is a true 0 over 20 seconds, but a mean gap has nothing to divide by
    // and is null.
    EXPECT_TRUE(worst["meanSecondsBetweenKills"].is_null());
    EXPECT_DOUBLE_EQ(report["total"]["killsPerMinute"].get<double>(), 2.182);  // 4 in 110 s
}

TEST(BalanceReport, MarksAndEscapesAreCountedByRedLightOverTheLevelsThatSawIt) {
    auto a = Level(1.0, 0, false, "escapes");
    a.record.reds = 2;
    // The slot number is the red light's number, and slot 0 holds what came before the first. This
    // level marked 2 at red 1 and 1 at red 2. Slots left out, as in b and c, count as zero.
    a.record.markedByRed = {0, 2, 1};
    a.record.escapedByRed = {0, 0, 3};
    auto b = Level(1.0, 1, true, "");
    b.record.reds = 1;
    b.record.markedByRed = {0, 4};
    auto c = Level(1.0, 1, true, "");
    c.record.reds = 3;  // saw three reds, marked nobody
    json byRed = Report({a, b, c})["bySkill"][0]["byRed"];
    ASSERT_EQ(byRed.size(), 3u) << byRed.dump();  // nothing before the first red: no row for it
    EXPECT_EQ(byRed[0], json({{"red", 1},
                              {"levels", 3},
                              {"marked", 6},
                              {"escaped", 0},
                              {"markedPerLevel", 2.0},
                              {"escapedPerLevel", 0.0}}));
    // Levels a and c got as far as red 2 and b did not, so the divisor shrinks from 3 to 2 here
    // and to 1 at red 3.
    EXPECT_EQ(byRed[1]["levels"], 2);
    EXPECT_EQ(byRed[1]["marked"], 1);
    EXPECT_EQ(byRed[1]["escaped"], 3);
    EXPECT_EQ(byRed[2]["levels"], 1);
    EXPECT_EQ(byRed[2]["marked"], 0);
    // By map too.
    EXPECT_EQ(Report({a, b, c})["bySkill"][0]["maps"][1]["byRed"][0]["marked"], 4);
    // An escape before any red is news, and shows.
    auto early = Level(1.0, 0, false, "escapes");
    early.record.escapedByRed = {1};
    byRed = Report({early})["bySkill"][0]["byRed"];
    ASSERT_EQ(byRed.size(), 1u);
    EXPECT_EQ(byRed[0]["red"], 0);
    EXPECT_EQ(byRed[0]["escaped"], 1);
}

TEST(BalanceReport, ThePageExplainsTheLossesAndChartsTheDifficultyCurve) {
    auto a = Level(1.0, 0, false, "escapes");
    a.record.allFailRed = 2;
    a.record.reds = 2;
    a.record.markedByRed = {0, 1, 5};
    const std::string page = app::BalanceReportPage(app::MakeBalanceReport({a, Level(0.5, 3, true, "")}, {}));
    for (const char* text : {"Escapes after an all-fail red", "Pass rate by map (the difficulty curve)",
                             "Kills per minute by map", "Runners marked per level, by red light", "Red 2"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
    // The page has to show its charts as plain markup, without any script of its own.
    EXPECT_EQ(page.find("<script"), std::string::npos);
}

}  // namespace
