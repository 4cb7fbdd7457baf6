#include "app/BalanceReport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>

#include "app/SvgChart.h"
#include "platform/core/JsonFields.h"

namespace app {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Three decimals: enough for seconds and rates, and the same text on any machine.
double Round(double value) {
    return std::round(value * 1000.0) / 1000.0;
}

std::string SkillText(double skill) {
    std::ostringstream text;
    text << skill;
    return text.str();
}

// A word of a shell command, quoted when it needs to be.
std::string ShellWord(const std::string& word) {
    const bool plain = !word.empty() && std::all_of(word.begin(), word.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) ||
               std::string_view("-_./:=,").find(c) != std::string_view::npos;
    });
    if (plain) {
        return word;
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct Tally {
    int levels = 0;
    int passed = 0;
    double seconds = 0.0;
    int escapes = 0;
    int mistakes = 0;

    void Add(const BotLevelRecord& record) {
        ++levels;
        passed += record.passed ? 1 : 0;
        seconds += record.seconds;
        escapes += record.escapes;
        mistakes += record.mistakes;
    }
    ordered_json Json() const {
        const double n = std::max(1, levels);
        return {{"levels", levels},
                {"passed", passed},
                {"passRate", Round(100.0 * passed / n)},
                {"meanSeconds", Round(seconds / n)},
                {"meanEscapes", Round(escapes / n)},
                {"meanMistakes", Round(mistakes / n)}};
    }
};

struct BossTally {
    int fights = 0;
    int wins = 0;
    double winSeconds = 0.0;

    ordered_json Json() const {
        ordered_json out = {{"fights", fights}, {"wins", wins}};
        out["meanSecondsToWin"] = wins > 0 ? json(Round(winSeconds / wins)) : json(nullptr);
        return out;
    }
};

// The number at `key` of each entry of `rows` whose `by` is `category`, in category order.
std::vector<std::optional<double>> Column(const ordered_json& rows, const char* by,
                                          const std::vector<std::string>& categories, const char* key) {
    std::vector<std::optional<double>> values(categories.size());
    for (const auto& row : rows) {
        const std::string name = row[by].is_string() ? row[by].get<std::string>() : row[by].dump();
        const auto it = std::find(categories.begin(), categories.end(), name);
        if (it != categories.end() && row[key].is_number()) {
            values[static_cast<std::size_t>(it - categories.begin())] = row[key].get<double>();
        }
    }
    return values;
}

}  // namespace

ordered_json LevelResultJson(const BotLevelResult& result) {
    const BotSession& s = result.session;
    const BotLevelRecord& r = result.record;
    return {{"skillIndex", s.skillIndex},
            {"skill", s.skill},
            {"session", s.index},
            {"seed", s.seed},
            {"firstMap", s.firstMap},
            {"sessionGun", s.gun},
            {"sessionLevels", s.levels},
            {"levelIndex", result.levelIndex},
            {"map", r.map},
            {"level", r.level},
            {"mainGun", r.mainGun},
            {"secondaryGun", r.secondaryGun},
            {"passed", r.passed},
            {"reason", r.reason},
            {"seconds", Round(r.seconds)},
            {"escapes", r.escapes},
            {"mistakes", r.mistakes},
            {"shots", r.shots},
            {"bossReached", r.bossReached},
            {"bossSeconds", Round(r.bossSeconds)}};
}

BotLevelResult LevelResultFromJson(const json& j) {
    try {
        BotLevelResult result;
        BotSession& s = result.session;
        BotLevelRecord& r = result.record;
        s.skillIndex = j.at("skillIndex").get<int>();
        s.skill = j.at("skill").get<double>();
        s.index = j.at("session").get<int>();
        s.seed = j.at("seed").get<std::uint64_t>();
        s.firstMap = j.at("firstMap").get<int>();
        s.gun = j.at("sessionGun").get<std::string>();
        s.levels = j.at("sessionLevels").get<int>();
        result.levelIndex = j.at("levelIndex").get<int>();
        r.map = j.at("map").get<int>();
        r.level = j.at("level").get<int>();
        r.mainGun = j.at("mainGun").get<std::string>();
        r.secondaryGun = j.at("secondaryGun").get<std::string>();
        r.passed = j.at("passed").get<bool>();
        r.reason = j.at("reason").get<std::string>();
        r.seconds = j.at("seconds").get<double>();
        r.escapes = j.at("escapes").get<int>();
        r.mistakes = j.at("mistakes").get<int>();
        r.shots = j.at("shots").get<int>();
        r.bossReached = j.at("bossReached").get<bool>();
        r.bossSeconds = j.at("bossSeconds").get<double>();
        return result;
    } catch (const json::exception& e) {
        throw std::runtime_error(std::string("a bot level result is malformed: ") + e.what());
    }
}

std::string ReplayCommand(const Options& options, const BotSession& session, int levelIndex) {
    std::vector<std::string> words = {"freezeshot",
                                      "sim",
                                      "--bot",
                                      "--skill",
                                      SkillText(session.skill),
                                      "--seed",
                                      std::to_string(session.seed),
                                      "--bot-map",
                                      std::to_string(session.firstMap),
                                      "--bot-gun",
                                      session.gun,
                                      "--levels",
                                      std::to_string(levelIndex + 1)};
    if (!options.assetsDir.empty()) {
        words.insert(words.end(), {"--assets", options.assetsDir});
    }
    if (options.dt != 1.0 / 60.0) {
        std::ostringstream dt;
        dt.precision(17);
        dt << options.dt;
        words.insert(words.end(), {"--dt", dt.str()});
    }
    if (options.screen.width != 1280 || options.screen.height != 720) {
        words.insert(words.end(), {"--screen", std::to_string(options.screen.width) + "x" +
                                                   std::to_string(options.screen.height)});
    }
    for (const std::string& set : options.sets) {
        words.insert(words.end(), {"--set", set});
    }
    words.insert(words.end(), {"--trace", "level.jsonl"});
    std::string command;
    for (const std::string& word : words) {
        command += (command.empty() ? "" : " ") + ShellWord(word);
    }
    return command;
}

ordered_json MakeBalanceReport(std::vector<BotLevelResult> results, const Options& options) {
    std::sort(results.begin(), results.end(), [](const BotLevelResult& a, const BotLevelResult& b) {
        return std::tie(a.session.skillIndex, a.session.index, a.levelIndex) <
               std::tie(b.session.skillIndex, b.session.index, b.levelIndex);
    });
    std::map<int, double> skills;
    std::map<int, Tally> bySkill;
    std::map<int, std::map<int, Tally>> byMap;
    std::map<int, std::map<std::string, BossTally>> byGun;
    ordered_json failures = json::array();
    ordered_json levels = json::array();
    Tally all;
    for (const BotLevelResult& result : results) {
        const int k = result.session.skillIndex;
        const BotLevelRecord& record = result.record;
        skills[k] = result.session.skill;
        all.Add(record);
        bySkill[k].Add(record);
        byMap[k][record.map].Add(record);
        if (record.bossReached) {
            BossTally& boss = byGun[k][record.secondaryGun];
            ++boss.fights;
            if (record.passed) {
                ++boss.wins;
                boss.winSeconds += record.bossSeconds;
            }
        }
        if (!record.passed) {
            failures.push_back({{"skill", result.session.skill},
                                {"session", result.session.index},
                                {"levelIndex", result.levelIndex},
                                {"map", record.map},
                                {"level", record.level},
                                {"secondaryGun", record.secondaryGun},
                                {"reason", record.reason},
                                {"seed", result.session.seed},
                                {"command", ReplayCommand(options, result.session, result.levelIndex)}});
        }
        levels.push_back(LevelResultJson(result));
    }

    ordered_json report;
    report["format"] = 1;
    ordered_json run;
    run["seed"] = options.seed.value_or(1);
    run["skills"] = json::array();
    for (const auto& [index, skill] : skills) {
        run["skills"].push_back(skill);
    }
    run["levelsPerSkill"] = options.levels.value_or(0);
    run["sessionLevels"] = kBotSessionLevels;
    run["botMap"] = options.botMap ? json(*options.botMap) : json(nullptr);
    run["botGun"] = options.botGun.empty() ? json(nullptr) : json(options.botGun);
    run["dt"] = options.dt;
    report["run"] = run;
    report["total"] = all.Json();
    ordered_json skillRows = json::array();
    for (const auto& [index, skill] : skills) {
        ordered_json row = {{"skill", skill}};
        row.update(bySkill[index].Json());
        ordered_json maps = json::array();
        for (const auto& [map, tally] : byMap[index]) {
            ordered_json mapRow = {{"map", map}};
            mapRow.update(tally.Json());
            maps.push_back(mapRow);
        }
        row["maps"] = maps;
        ordered_json guns = json::array();
        for (const auto& [gun, tally] : byGun[index]) {
            ordered_json gunRow = {{"gun", gun}};
            gunRow.update(tally.Json());
            guns.push_back(gunRow);
        }
        row["bossByGun"] = guns;
        skillRows.push_back(row);
    }
    report["bySkill"] = skillRows;
    report["failures"] = failures;
    report["levels"] = levels;
    return report;
}

std::string BalanceReportPage(const ordered_json& report) {
    const ordered_json& skills = report["bySkill"];
    std::set<int> mapSet;
    std::set<std::string> gunSet;
    for (const auto& skill : skills) {
        for (const auto& map : skill["maps"]) {
            mapSet.insert(map["map"].get<int>());
        }
        for (const auto& gun : skill["bossByGun"]) {
            gunSet.insert(gun["gun"].get<std::string>());
        }
    }
    std::vector<std::string> mapKeys;
    std::vector<std::string> mapNames;
    for (const int map : mapSet) {
        mapKeys.push_back(std::to_string(map));
        mapNames.push_back("Map " + std::to_string(map));
    }
    const std::vector<std::string> guns(gunSet.begin(), gunSet.end());

    auto byMap = [&](const std::string& title, const char* key, const std::string& unit,
                     std::optional<double> top) {
        BarChart chart{title, unit, mapNames, {}, top};
        for (const auto& skill : skills) {
            chart.series.push_back({"skill " + SkillText(skill["skill"].get<double>()),
                                    Column(skill["maps"], "map", mapKeys, key)});
        }
        return BarChartSvg(chart);
    };
    BarChart boss{"Time to bring the boss down, by secondary gun (won fights)", " s", guns, {}, std::nullopt};
    BarChart bossWins{"Boss fights won, by secondary gun", "%", guns, {}, 100.0};
    for (const auto& skill : skills) {
        const std::string name = "skill " + SkillText(skill["skill"].get<double>());
        boss.series.push_back({name, Column(skill["bossByGun"], "gun", guns, "meanSecondsToWin")});
        auto wins = Column(skill["bossByGun"], "gun", guns, "wins");
        const auto fights = Column(skill["bossByGun"], "gun", guns, "fights");
        for (std::size_t i = 0; i < wins.size(); ++i) {
            if (wins[i] && fights[i] && *fights[i] > 0) {
                wins[i] = Round(100.0 * *wins[i] / *fights[i]);
            }
        }
        bossWins.series.push_back({name, wins});
    }

    std::ostringstream html;
    html << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
         << "<title>Freezeshot balance report</title>\n<style>\n"
         << "body{font-family:sans-serif;margin:24px auto;max-width:800px;color:#222}\n"
         << "svg{width:100%;height:auto;margin:8px 0 24px}\n"
         << ".title{font-size:16px;font-weight:bold}.tick,.category,.legend{font-size:12px}\n"
         << ".grid{stroke:#ddd}.axis{stroke:#444}\n"
         << "table{border-collapse:collapse;font-size:13px;width:100%}"
         << "td,th{border:1px solid #ccc;padding:4px;text-align:left;vertical-align:top}\n"
         << "code{font-size:12px;word-break:break-all}\n</style>\n</head>\n<body>\n"
         << "<h1>Freezeshot balance report</h1>\n";
    const ordered_json& total = report["total"];
    html << "<p>" << total["levels"].get<int>() << " levels played by the bot, " << total["passed"].get<int>()
         << " passed (" << Round(total["passRate"].get<double>()) << " %). Seed "
         << report["run"]["seed"].dump() << ", " << report["run"]["levelsPerSkill"].dump()
         << " levels for each skill, in sessions of up to " << report["run"]["sessionLevels"].dump()
         << " levels from a fresh save.</p>\n";
    html << "<table>\n<tr><th>Skill</th><th>Levels</th><th>Passed</th><th>Pass rate</th><th>Mean level</th>"
         << "<th>Escapes per level</th><th>Mistakes per level</th></tr>\n";
    for (const auto& skill : skills) {
        html << "<tr><td>" << SkillText(skill["skill"].get<double>()) << "</td><td>" << skill["levels"].dump()
             << "</td><td>" << skill["passed"].dump() << "</td><td>" << skill["passRate"].dump()
             << " %</td><td>" << skill["meanSeconds"].dump() << " s</td><td>" << skill["meanEscapes"].dump()
             << "</td><td>" << skill["meanMistakes"].dump() << "</td></tr>\n";
    }
    html << "</table>\n";
    html << byMap("Pass rate by map", "passRate", "%", 100.0);
    html << byMap("Mean level duration by map", "meanSeconds", " s", std::nullopt);
    html << byMap("Escapes per level by map", "meanEscapes", "", std::nullopt);
    html << byMap("Mistakes per level by map (runners killed who did nothing wrong)", "meanMistakes", "",
                  std::nullopt);
    html << BarChartSvg(bossWins) << BarChartSvg(boss);
    const ordered_json& failures = report["failures"];
    html << "<h2>Failed levels (" << failures.size() << ")</h2>\n";
    if (!failures.empty()) {
        html << "<table>\n<tr><th>Skill</th><th>Map</th><th>Level</th><th>Gun</th><th>Why</th>"
             << "<th>Replay</th></tr>\n";
        for (const auto& failure : failures) {
            html << "<tr><td>" << SkillText(failure["skill"].get<double>()) << "</td><td>"
                 << failure["map"].dump() << "</td><td>" << failure["level"].dump() << "</td><td>"
                 << EscapeXml(failure["secondaryGun"].get<std::string>()) << "</td><td>"
                 << EscapeXml(failure["reason"].get<std::string>()) << "</td><td><code>"
                 << EscapeXml(failure["command"].get<std::string>()) << "</code></td></tr>\n";
        }
        html << "</table>\n";
    }
    html << "</body>\n</html>\n";
    return html.str();
}

}  // namespace app
