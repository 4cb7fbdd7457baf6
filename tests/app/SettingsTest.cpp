// The player's settings as a player meets them: changed on the settings
// panel, kept in the save across launches, put right when the save holds
// something the game cannot use, and felt in the aim.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

using testing_support::ProgramResult;
using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::TempDir;

namespace {

namespace fs = std::filesystem;

class SettingsTest : public ::testing::Test {
protected:
    // A headless run of the game scene with `script`; prefs in `prefs` (a
    // file) or in memory.
    ProgramResult Sim(const std::string& script, std::vector<std::string> args,
                      const std::string& prefs = ":memory:") {
        const auto scriptFile = dir.Write("script" + std::to_string(runs++) + ".jsonl", script);
        args.insert(args.begin(), {"sim", "--assets", FREEZESHOT_TEST_ASSETS, "--start-scene", "1", "--prefs",
                                   prefs, "--script", scriptFile.string()});
        return RunProgram(FREEZESHOT_EXE, args);
    }
    ProgramResult Prefs(std::vector<std::string> args) {
        args.insert(args.begin(), {"prefs", "--prefs", save.string()});
        return RunProgram(FREEZESHOT_EXE, args);
    }
    // The texts the run's trace shows on the widget `widget`, in order.
    static std::vector<std::string> TextsOf(const fs::path& trace, const std::string& widget) {
        std::vector<std::string> texts;
        std::istringstream lines(ReadFile(trace));
        for (std::string line; std::getline(lines, line);) {
            const auto event = nlohmann::json::parse(line);
            if (event["k"] == "text" && event["widget"] == widget) {
                texts.push_back(event["text"]);
            }
        }
        return texts;
    }
    TempDir dir;
    fs::path save = dir.Path() / "prefs.sqlite";
    int runs = 0;
};

TEST_F(SettingsTest, ChangesOnThePanelAreSavedAndShownAgainAfterARestart) {
    const std::string change =
        "{\"t\":0.5,\"op\":\"tap\",\"widget\":\"SettingsBtn\"}\n"
        "{\"t\":1.0,\"op\":\"tap\",\"widget\":\"SettingsVolumeDown\"}\n"
        "{\"t\":1.5,\"op\":\"tap\",\"widget\":\"SettingsVolumeDown\"}\n"
        "{\"t\":2.0,\"op\":\"tap\",\"widget\":\"SettingsSensitivityUp\"}\n"
        "{\"t\":2.5,\"op\":\"tap\",\"widget\":\"SettingsInvertYToggle\"}\n"
        "{\"t\":3.0,\"op\":\"tap\",\"widget\":\"SettingsBackBtn\"}\n";
    const auto first = Sim(change, {"--seconds", "4"}, save.string());
    ASSERT_EQ(first.exitCode, 0) << first.err;

    const auto listed = Prefs({"list"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    EXPECT_NE(listed.out.find("settings.volume\tfloat\t0.8\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("settings.aimSensitivity\tfloat\t1.25\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("settings.invertY\tint\t1\n"), std::string::npos) << listed.out;
    // Untouched settings are not written.
    EXPECT_EQ(listed.out.find("settings.haptics"), std::string::npos) << listed.out;
    // The tool holds the settings to the types the game reads.
    EXPECT_EQ(Prefs({"set", "settings.volume", "string", "loud"}).exitCode, 2);

    const auto trace = dir.Path() / "second.jsonl";
    const auto second = Sim("{\"t\":0.5,\"op\":\"tap\",\"widget\":\"SettingsBtn\"}\n",
                            {"--seconds", "1", "--trace", trace.string()}, save.string());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(TextsOf(trace, "SettingsVolumeValue"), std::vector<std::string>{"80%"});
    EXPECT_EQ(TextsOf(trace, "SettingsSensitivityValue"), std::vector<std::string>{"1.25x"});
    EXPECT_EQ(TextsOf(trace, "SettingsInvertYValue"), std::vector<std::string>{"ON"});
    EXPECT_EQ(TextsOf(trace, "SettingsHapticsValue"), std::vector<std::string>{"ON"});
}

TEST_F(SettingsTest, ABadStoredSettingFallsBackToItsDefaultWithAWarning) {
    ASSERT_EQ(Prefs({"set", "settings.volume", "float", "7"}).exitCode, 0);
    ASSERT_EQ(Prefs({"set", "settings.haptics", "int", "5"}).exitCode, 0);
    const auto run = Sim("", {"--frames", "2"}, save.string());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Setting settings.volume: the stored value, the float 7, is outside 0 to 1; it is "
                           "replaced by its default, the float 1"),
              std::string::npos)
        << run.err;
    EXPECT_NE(
        run.err.find("Setting settings.haptics: the stored value, the int 5, is neither 0 (off) nor 1 (on)"),
        std::string::npos)
        << run.err;
    const auto listed = Prefs({"list"});
    EXPECT_NE(listed.out.find("settings.volume\tfloat\t1\n"), std::string::npos) << listed.out;
    EXPECT_NE(listed.out.find("settings.haptics\tint\t1\n"), std::string::npos) << listed.out;
    // Put right once: the next launch says nothing.
    const auto again = Sim("", {"--frames", "2"}, save.string());
    EXPECT_EQ(again.err.find("Setting settings."), std::string::npos) << again.err;
}

// The same finger drag in the middle of a level, under different settings:
// the sensitivity scales the turn both ways, inverting flips the vertical.
// The drag is made as the gun scopes in: its first step unscoped, the
// second scoped, so each sensitivity takes its own share of the turn.
TEST_F(SettingsTest, AimSensitivityAndInvertChangeTheTurnOfADrag) {
    auto turn = [&](const std::vector<std::pair<std::string, std::string>>& settings) {
        const fs::path prefs = dir.Path() / ("aim" + std::to_string(runs) + ".sqlite");
        for (const auto& [key, value] : settings) {
            EXPECT_EQ(RunProgram(FREEZESHOT_EXE, {"prefs", "--prefs", prefs.string(), "set", key,
                                                  key == "settings.invertY" ? "int" : "float", value})
                          .exitCode,
                      0);
        }
        const std::string drag =
            "{\"t\":1,\"op\":\"tap\",\"widget\":\"StartBtn\"}\n"
            "{\"t\":8,\"op\":\"press\",\"x\":0.5,\"y\":0.5}\n"
            "{\"t\":8.1,\"op\":\"move\",\"x\":0.505,\"y\":0.505}\n"
            "{\"t\":8.2,\"op\":\"move\",\"x\":0.51,\"y\":0.51}\n";
        const auto summaryFile = dir.Path() / ("summary" + std::to_string(runs) + ".json");
        const auto run = Sim(drag, {"--seconds", "9", "--summary", summaryFile.string()}, prefs.string());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        const auto summary = nlohmann::json::parse(ReadFile(summaryFile));
        return std::make_pair(summary["view"]["yaw"].get<double>(), summary["view"]["pitch"].get<double>());
    };
    const auto still = [&] {
        const auto summaryFile = dir.Path() / "still.json";
        Sim("{\"t\":1,\"op\":\"tap\",\"widget\":\"StartBtn\"}\n",
            {"--seconds", "9", "--summary", summaryFile.string()});
        const auto summary = nlohmann::json::parse(ReadFile(summaryFile));
        return std::make_pair(summary["view"]["yaw"].get<double>(), summary["view"]["pitch"].get<double>());
    }();
    const auto plain = turn({});
    const auto doubled = turn({{"settings.aimSensitivity", "2"}, {"settings.scopedAimSensitivity", "2"}});
    const auto unscopedDoubled = turn({{"settings.aimSensitivity", "2"}});
    const auto inverted = turn({{"settings.invertY", "1"}});
    const double yaw = plain.first - still.first;
    const double pitch = plain.second - still.second;
    ASSERT_GT(std::abs(yaw), 1.0);
    ASSERT_GT(std::abs(pitch), 1.0);
    EXPECT_NEAR(doubled.first - still.first, 2.0 * yaw, 0.05 * std::abs(yaw));
    EXPECT_NEAR(doubled.second - still.second, 2.0 * pitch, 0.05 * std::abs(pitch));
    // Either one alone turns the drag by more than neither and less than both.
    EXPECT_GT(std::abs(unscopedDoubled.first - still.first), 1.1 * std::abs(yaw));
    EXPECT_LT(std::abs(unscopedDoubled.first - still.first), 1.9 * std::abs(yaw));
    EXPECT_NEAR(inverted.first - still.first, yaw, 1e-3);
    EXPECT_NEAR(inverted.second - still.second, -pitch, 1e-3);
}

}  // namespace
