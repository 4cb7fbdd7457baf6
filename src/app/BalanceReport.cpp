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

// Why a level was lost, as the report counts it: an escape after the level
// warned that everyone would be marked is a loss of its own, since no hand
// could have stopped it the way it stops ordinary escapes.
const char* LossCause(const BotLevelRecord& record) {
    if (record.reason == "escapes") {
        return record.allFailRed > 0 ? "allFailEscapes" : "escapes";
    }
    if (record.reason == "wrong shot") {
        return "wrongShot";
    }
    if (record.reason == "boss escaped") {
        return "bossEscaped";
    }
    return "stuck";
}
// The causes in the report's order, with the names the page gives them.
const std::pair<const char*, const char*> kLossCauses[] = {
    {"allFailEscapes", "Escapes after an all-fail red"},
    {"escapes", "Other escapes"},
    {"wrongShot", "Wrong shots"},
    {"bossEscaped", "Boss escaped"},
    {"stuck", "Stuck"}};

ordered_json PassRate(int levels, int passed) {
    return {{"levels", levels},
            {"passed", passed},
            {"passRate", levels > 0 ? json(Round(100.0 * passed / levels)) : json(nullptr)}};
}

// What happened during the n-th red light and the green after it, over the
// levels that saw it.
struct RedTally {
    int levels = 0;
    int marked = 0;
    int escaped = 0;
};

struct Tally {
    int levels = 0;
    int passed = 0;
    double seconds = 0.0;
    int escapes = 0;
    int mistakes = 0;
    std::map<std::string, int> losses;
    int allFailLevels = 0;
    int allFailPassed = 0;
    int kills = 0;
    double killSeconds = 0.0;    // the times between kills, added up
    std::vector<RedTally> reds;  // [n] for the n-th red, [0] before the first

    void Add(const BotLevelRecord& record) {
        ++levels;
        passed += record.passed ? 1 : 0;
        seconds += record.seconds;
        escapes += record.escapes;
        mistakes += record.mistakes;
        if (!record.passed) {
            ++losses[LossCause(record)];
        }
        if (record.allFailRed > 0) {
            ++allFailLevels;
            allFailPassed += record.passed ? 1 : 0;
        }
        kills += record.kills;
        // From the start of play to the first kill and from each to the next.
        killSeconds += record.lastKillSeconds;
        const std::size_t seen = std::max({static_cast<std::size_t>(record.reds) + 1,
                                           record.markedByRed.size(), record.escapedByRed.size()});
        if (reds.size() < seen) {
            reds.resize(seen);
        }
        for (std::size_t n = 0; n < seen; ++n) {
            ++reds[n].levels;
            reds[n].marked += n < record.markedByRed.size() ? record.markedByRed[n] : 0;
            reds[n].escaped += n < record.escapedByRed.size() ? record.escapedByRed[n] : 0;
        }
    }
    ordered_json Json() const {
        const double n = std::max(1, levels);
        ordered_json out = {{"levels", levels},
                            {"passed", passed},
                            {"passRate", Round(100.0 * passed / n)},
                            {"meanSeconds", Round(seconds / n)},
                            {"meanEscapes", Round(escapes / n)},
                            {"meanMistakes", Round(mistakes / n)}};
        ordered_json lost;
        for (const auto& [cause, name] : kLossCauses) {
            const auto it = losses.find(cause);
            lost[cause] = it == losses.end() ? 0 : it->second;
        }
        out["losses"] = lost;
        out["withAllFailRed"] = PassRate(allFailLevels, allFailPassed);
        out["withoutAllFailRed"] = PassRate(levels - allFailLevels, passed - allFailPassed);
        out["kills"] = kills;
        out["killsPerMinute"] = seconds > 0.0 ? json(Round(kills * 60.0 / seconds)) : json(nullptr);
        out["meanSecondsBetweenKills"] = kills > 0 ? json(Round(killSeconds / kills)) : json(nullptr);
        ordered_json byRed = json::array();
        for (std::size_t red = 0; red < reds.size(); ++red) {
            const RedTally& tally = reds[red];
            // Before the first red nobody is marked; an escape there would be news.
            if (red == 0 && tally.marked == 0 && tally.escaped == 0) {
                continue;
            }
            const double seen = std::max(1, tally.levels);
            byRed.push_back({{"red", red},
                             {"levels", tally.levels},
                             {"marked", tally.marked},
                             {"escaped", tally.escaped},
                             {"markedPerLevel", Round(tally.marked / seen)},
                             {"escapedPerLevel", Round(tally.escaped / seen)}});
        }
        out["byRed"] = byRed;
        return out;
    }
};

// A figure of the report as a person reads it: "-" where there is none.
std::string Figure(const ordered_json& value, const std::string& unit = "") {
    return value.is_number() ? value.dump() + unit : "-";
}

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

// The number at `key` (a name, or a JSON pointer from "/") of each entry of
// `rows` whose `by` is `category`, in category order.
std::vector<std::optional<double>> Column(const ordered_json& rows, const char* by,
                                          const std::vector<std::string>& categories, const char* key) {
    std::vector<std::optional<double>> values(categories.size());
    const ordered_json::json_pointer pointer(key[0] == '/' ? std::string(key) : "/" + std::string(key));
    for (const auto& row : rows) {
        const std::string name = row[by].is_string() ? row[by].get<std::string>() : row[by].dump();
        const auto it = std::find(categories.begin(), categories.end(), name);
        if (it != categories.end() && row.contains(pointer) && row[pointer].is_number()) {
            values[static_cast<std::size_t>(it - categories.begin())] = row[pointer].get<double>();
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
            {"bossSeconds", Round(r.bossSeconds)},
            {"allFailRed", r.allFailRed},
            {"kills", r.kills},
            {"lastKillSeconds", Round(r.lastKillSeconds)},
            {"reds", r.reds},
            {"markedByRed", r.markedByRed},
            {"escapedByRed", r.escapedByRed}};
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
        r.allFailRed = j.at("allFailRed").get<int>();
        r.kills = j.at("kills").get<int>();
        r.lastKillSeconds = j.at("lastKillSeconds").get<double>();
        r.reds = j.at("reds").get<int>();
        r.markedByRed = j.at("markedByRed").get<std::vector<int>>();
        r.escapedByRed = j.at("escapedByRed").get<std::vector<int>>();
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
    std::set<int> redSet;
    for (const auto& skill : skills) {
        for (const auto& red : skill["byRed"]) {
            redSet.insert(red["red"].get<int>());
        }
    }
    std::vector<std::string> redKeys;
    std::vector<std::string> redNames;
    for (const int red : redSet) {
        redKeys.push_back(std::to_string(red));
        redNames.push_back(red == 0 ? "Before red 1" : "Red " + std::to_string(red));
    }
    auto byRed = [&](const std::string& title, const char* key) {
        BarChart chart{title, "", redNames, {}, std::nullopt};
        for (const auto& skill : skills) {
            chart.series.push_back({"skill " + SkillText(skill["skill"].get<double>()),
                                    Column(skill["byRed"], "red", redKeys, key)});
        }
        return BarChartSvg(chart);
    };
    BarChart losses{"Levels lost, by cause", "", {}, {}, std::nullopt};
    for (const auto& [cause, name] : kLossCauses) {
        losses.categories.push_back(name);
    }
    for (const auto& skill : skills) {
        BarChart::Series series{"skill " + SkillText(skill["skill"].get<double>()), {}};
        for (const auto& [cause, name] : kLossCauses) {
            series.values.push_back(skill["losses"][cause].get<double>());
        }
        losses.series.push_back(series);
    }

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
         << "body{font-family:sans-serif;margin:24px auto;max-width:960px;color:#222}\n"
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
    html << "<p>A level has an all-fail red light when it warned that everyone would be marked at a "
         << "red; the marks and escapes of red <i>n</i> are those of that red and the green after it. "
         << "A kill is a marked runner shot dead, timed from the start of play.</p>\n";
    html << "<table>\n<tr><th>Skill</th><th>Map</th><th>Levels</th><th>Pass rate</th>";
    for (const auto& [cause, name] : kLossCauses) {
        html << "<th>" << name << "</th>";
    }
    html << "<th>Pass rate with an all-fail red</th><th>Pass rate without</th><th>Kills per minute</th>"
         << "<th>Seconds between kills</th></tr>\n";
    auto rowCells = [&](const ordered_json& row) {
        html << "<td>" << row["levels"].dump() << "</td><td>" << Figure(row["passRate"], " %") << "</td>";
        for (const auto& [cause, name] : kLossCauses) {
            html << "<td>" << row["losses"][cause].dump() << "</td>";
        }
        html << "<td>" << Figure(row["withAllFailRed"]["passRate"], " %") << " of "
             << row["withAllFailRed"]["levels"].dump() << "</td><td>"
             << Figure(row["withoutAllFailRed"]["passRate"], " %") << " of "
             << row["withoutAllFailRed"]["levels"].dump() << "</td><td>" << Figure(row["killsPerMinute"])
             << "</td><td>" << Figure(row["meanSecondsBetweenKills"], " s") << "</td></tr>\n";
    };
    for (const auto& skill : skills) {
        html << "<tr><th>" << SkillText(skill["skill"].get<double>()) << "</th><th>all</th>";
        rowCells(skill);
        for (const auto& map : skill["maps"]) {
            html << "<tr><td>" << SkillText(skill["skill"].get<double>()) << "</td><td>" << map["map"].dump()
                 << "</td>";
            rowCells(map);
        }
    }
    html << "</table>\n";
    html << byMap("Pass rate by map (the difficulty curve)", "passRate", "%", 100.0);
    html << BarChartSvg(losses);
    html << byMap("Pass rate by map, levels with an all-fail red light", "/withAllFailRed/passRate", "%",
                  100.0);
    html << byMap("Pass rate by map, levels without an all-fail red light", "/withoutAllFailRed/passRate",
                  "%", 100.0);
    html << byMap("Kills per minute by map", "killsPerMinute", "", std::nullopt);
    html << byRed("Runners marked per level, by red light", "markedPerLevel");
    html << byRed("Runners who escaped per level, by red light", "escapedPerLevel");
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
