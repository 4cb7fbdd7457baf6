#include <gtest/gtest.h>

#include <iomanip>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

// The pass rates (percent of levels) the game's balance must stay inside, for
// the fixed run below. Whoever tunes the maps moves these: each row is a
// skill, the maps it covers, and the lowest and highest rate allowed. The
// README's targets are for 1,200 levels a skill; this run plays 72, about
// 13 a map (map 0 begins only 2 sessions), so each bound leaves a level or
// two of room below the target: a true hand loses almost nothing anywhere
// (95 % on every map in the long run), a careful beginner passes most early
// levels and about a third of map 5's.
constexpr int kAllMaps = -1;  // the skill's levels over every map together
constexpr int kEachMap = -2;  // every map on its own
struct Bound {
    double skill;
    int map;  // a map, kAllMaps or kEachMap
    double atLeast;
    double atMost;
};
const Bound kBounds[] = {
    {1.0, kAllMaps, 92.0, 100.0}, {1.0, kEachMap, 85.0, 100.0}, {0.5, kAllMaps, 55.0, 85.0},
    {0.5, 1, 75.0, 100.0},        {0.5, 5, 15.0, 60.0},
};

// The run: fixed skills, levels and seed, so its figures are the same on
// any machine and for any number of jobs. Twelve sessions a skill start on
// each map twice.
const std::vector<std::string> kRun = {"--bot",  "--skill", "0.5,1",  "--levels", "72",
                                       "--seed", "1",       "--jobs", "2"};

std::vector<std::pair<std::string, double>> Rates(const nlohmann::json& skill, int map) {
    if (map == kAllMaps) {
        return {{"all maps", skill["passRate"].get<double>()}};
    }
    std::vector<std::pair<std::string, double>> rates;
    for (const auto& row : skill["maps"]) {
        if (map == kEachMap || row["map"] == map) {
            rates.emplace_back("map " + row["map"].dump(), row["passRate"].get<double>());
        }
    }
    return rates;
}

std::string Percent(double rate) {
    std::ostringstream out;
    out << std::fixed << std::setprecision(0) << rate << "%";
    return out.str();
}

// The report's pass rates as a table, skill by skill and map by map.
std::string Table(const nlohmann::json& report) {
    std::ostringstream out;
    out << "skill       all";
    for (const auto& map : report["bySkill"][0]["maps"]) {
        out << std::setw(10) << "map " + map["map"].dump();
    }
    out << "\n";
    for (const auto& skill : report["bySkill"]) {
        out << std::setw(5) << skill["skill"].get<double>() << std::setw(10)
            << Percent(skill["passRate"].get<double>()) + " of " + skill["levels"].dump();
        for (const auto& map : skill["maps"]) {
            out << std::setw(10) << Percent(map["passRate"].get<double>()) + " of " + map["levels"].dump();
        }
        out << "\n";
    }
    return out.str();
}

TEST(BalanceCheck, TheBotsPassRatesStayInsideTheirBounds) {
    testing_support::TempDir dir;
    std::vector<std::string> args = {"sim", "--assets", FREEZESHOT_TEST_ASSETS, "--report",
                                     (dir.Path() / "balance").string()};
    args.insert(args.end(), kRun.begin(), kRun.end());
    const auto result = testing_support::RunProgram(FREEZESHOT_EXE, args);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto report = nlohmann::json::parse(testing_support::ReadFile(dir.Path() / "balance.json"));
    const std::string table = Table(report);
    std::cout << table;

    EXPECT_EQ(report["total"]["losses"]["stuck"], 0) << "a level left the bot stuck\n" << table;
    for (const Bound& bound : kBounds) {
        std::optional<nlohmann::json> skill;
        for (const auto& row : report["bySkill"]) {
            if (row["skill"] == bound.skill) {
                skill = row;
            }
        }
        ASSERT_TRUE(skill) << "no skill " << bound.skill << " in the run";
        const auto rates = Rates(*skill, bound.map);
        EXPECT_FALSE(rates.empty()) << "skill " << bound.skill << " played no level on map " << bound.map;
        for (const auto& [where, rate] : rates) {
            EXPECT_TRUE(bound.atLeast <= rate && rate <= bound.atMost)
                << "skill " << bound.skill << ", " << where << ": " << rate << " % passed, outside "
                << bound.atLeast << " to " << bound.atMost << " %\n"
                << table;
        }
    }
}

}  // namespace
