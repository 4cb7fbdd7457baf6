#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/BotRunner.h"

namespace app {

// A level's result as one JSON object (what a job hands the runner), and back.
nlohmann::ordered_json LevelResultJson(const BotLevelResult& result);
// Throws std::runtime_error for a line that is not one.
BotLevelResult LevelResultFromJson(const nlohmann::json& json);

// The shell command that plays a session again up to and including the
// given level, writing its trace.
std::string ReplayCommand(const Options& options, const BotSession& session, int levelIndex);

// What the bot's run found, for programs: the run's settings, pass rates,
// durations, escapes and mistakes by skill and map, what explains them
// (losses by cause, levels with and without an all-fail red, kills, marks
// and escapes by red light), boss fights by gun, every failed level with the
// command that replays it, and every level.
// `results` in any order; the report is the same for the same levels.
nlohmann::ordered_json MakeBalanceReport(std::vector<BotLevelResult> results, const Options& options);

// The same for people: one HTML page with its charts drawn in SVG, needing
// no script, style sheet or font from elsewhere.
std::string BalanceReportPage(const nlohmann::ordered_json& report);

}  // namespace app
