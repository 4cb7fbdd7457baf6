#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/CalmCrowd.h"
#include "support/RunProgram.h"

namespace {

namespace fs = std::filesystem;

// A seeded level whose whole trace is kept in tests/golden/<name>.trace.jsonl,
// played from tests/golden/<name>.script.jsonl.
struct GoldenRun {
    const char* name;
    std::vector<std::string> args;  // besides the script, trace, assets, prefs and log level
};

void PrintTo(const GoldenRun& run, std::ostream* out) {
    *out << run.name;
}

using testing_support::kCalmCrowd;

std::vector<GoldenRun> Runs() {
    std::vector<GoldenRun> runs = {
        // A contestant shot while it obeyed the light: the level is lost.
        {"wrong_shot", {"--start-scene", "1", "--seconds", "20", "--seed", "7"}},
        // A calm crowd finishes and the boss is brought down: the level is won,
        // the prize shown, the score counted, and the next level opens on the
        // next map.
        {"boss_pass", {"--start-scene", "1", "--seconds", "63", "--seed", "7"}},
        // Every red light sends the whole crowd running and nobody shoots.
        {"all_fail_red",
         {"--start-scene", "1", "--seconds", "60", "--seed", "7", "--set",
          "GeneralManager.allFailChance=100"}},
    };
    runs[1].args.insert(runs[1].args.end(), kCalmCrowd.begin(), kCalmCrowd.end());
    return runs;
}

const fs::path kSource = FREEZESHOT_SOURCE_DIR;

fs::path GoldenFile(const GoldenRun& run, const char* kind) {
    return kSource / "tests" / "golden" / (std::string(run.name) + "." + kind + ".jsonl");
}

std::vector<std::string> Arguments(const GoldenRun& run, const std::string& trace) {
    std::vector<std::string> args = {"sim"};
    args.insert(args.end(), run.args.begin(), run.args.end());
    args.insert(args.end(),
                {"--prefs", ":memory:", "--log-level", "off", "--assets", (kSource / "assets").string(),
                 "--script", GoldenFile(run, "script").string(), "--trace", trace});
    return args;
}

// The command that writes the golden file afresh, for an intended change.
std::string RegenerateCommand(const GoldenRun& run) {
    std::string command = FREEZESHOT_EXE;
    for (const std::string& arg : Arguments(run, GoldenFile(run, "trace").string())) {
        command += " " + arg;
    }
    return command;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The first line where the two differ, with two lines either side of it.
std::string FirstDifference(const std::vector<std::string>& expected,
                            const std::vector<std::string>& actual) {
    const size_t common = std::min(expected.size(), actual.size());
    size_t at = 0;
    while (at < common && expected[at] == actual[at]) {
        ++at;
    }
    if (at == common && expected.size() == actual.size()) {
        return {};
    }
    std::ostringstream out;
    out << "first difference at line " << at + 1 << " (" << expected.size() << " lines expected, "
        << actual.size() << " written)\n";
    const size_t from = at >= 2 ? at - 2 : 0;
    for (const auto& [label, lines] : {std::pair{"expected", &expected}, std::pair{"written ", &actual}}) {
        for (size_t i = from; i < std::min(lines->size(), at + 3); ++i) {
            out << label << (i == at ? " > " : "   ") << i + 1 << ": " << (*lines)[i] << '\n';
        }
        if (at >= lines->size()) {
            out << label << " > " << at + 1 << ": (end of trace)\n";
        }
    }
    return out.str();
}

std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GoldenTrace : public ::testing::TestWithParam<GoldenRun> {};

TEST_P(GoldenTrace, ASeededLevelWritesTheTraceItAlwaysHas) {
    const GoldenRun& run = GetParam();
    const auto result = testing_support::RunProgram(FREEZESHOT_EXE, Arguments(run, "-"));
    ASSERT_EQ(result.exitCode, 0) << result.err;
    ASSERT_FALSE(result.out.empty());
    if (const char* update = std::getenv("FREEZESHOT_UPDATE_GOLDEN"); update != nullptr && *update == '1') {
        std::ofstream(GoldenFile(run, "trace"), std::ios::binary) << result.out;
        GTEST_SKIP() << "wrote " << GoldenFile(run, "trace");
    }
    const std::string expected = Read(GoldenFile(run, "trace"));
    ASSERT_FALSE(expected.empty()) << GoldenFile(run, "trace") << " is missing";
    const std::string difference = FirstDifference(Lines(expected), Lines(result.out));
    EXPECT_TRUE(difference.empty())
        << GoldenFile(run, "trace") << ": " << difference
        << "if the change of behaviour is intended, write the file afresh with\n  " << RegenerateCommand(run)
        << '\n'
        << "(or run this test with FREEZESHOT_UPDATE_GOLDEN=1) and review its diff";
}

INSTANTIATE_TEST_SUITE_P(Levels, GoldenTrace, ::testing::ValuesIn(Runs()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
