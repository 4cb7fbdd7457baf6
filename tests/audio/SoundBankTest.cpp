#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/JsonFields.h"

using namespace platform;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

fs::path AssetsDir() {
    const char* dir = std::getenv("FREEZESHOT_ASSETS");
    return dir != nullptr ? fs::path(dir) : fs::path(FREEZESHOT_SOURCE_ASSETS);
}

class SoundBankFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("freezeshot-sounds-" +
                  std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    void Write(const std::string& name, const std::string& text) { std::ofstream(folder / name) << text; }

    fs::path folder;
};

TEST_F(SoundBankFolderTest, ReadsEveryRecipeAndGivesTheirLengthsToTheLibrary) {
    Write("Beep.json", R"({"length": 0.25, "layers": [{"type": "tone", "freq": 880}]})");
    Write("Hiss.json", R"({"length": 1.5, "layers": [{"type": "noise"}]})");
    Write("notes.txt", "not a recipe");
    const SoundBank bank(folder);
    EXPECT_EQ(bank.Names(), (std::vector<std::string>{"Beep", "Hiss"}));
    EXPECT_DOUBLE_EQ(bank.Length("Hiss"), 1.5);
    EXPECT_DOUBLE_EQ(bank.Length("Other"), 0.0);

    AudioClipLibrary clips;
    bank.FillLengths(clips);
    EXPECT_FLOAT_EQ(clips.Length("Beep"), 0.25f);
    EXPECT_FLOAT_EQ(clips.Length("Hiss"), 1.5f);
    EXPECT_FLOAT_EQ(clips.Length("Other"), AudioClipLibrary::kDefaultLength);

    Mixer mixer(24000);
    bank.LoadInto(mixer);
    EXPECT_TRUE(mixer.HasClip("Beep"));
    EXPECT_TRUE(mixer.HasClip("Hiss"));
    EXPECT_EQ(bank.Render("Beep", 24000).Frames(), 6000u);
    EXPECT_THROW(bank.Render("Other", 24000), std::out_of_range);

    EXPECT_TRUE(SoundBank(folder / "missing").Names().empty());
}

TEST_F(SoundBankFolderTest, ABadRecipeIsRefusedWithItsFileNamed) {
    struct Case {
        const char* text;
        const char* problem;
    };
    const Case cases[] = {
        {R"({"length": )", ": : not valid JSON"},
        {R"({"length": 1, "layers": [{"type": "tone"}]})", ": /layers/0/freq: missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Write("Broken.json", c.text);
        try {
            SoundBank bank(folder);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()), (folder / "Broken.json").string() + c.problem);
        }
    }
}

// Every clip the game's sound bank asks for, from the game's own scenes.
std::map<std::string, bool> ClipsTheGameNames() {
    std::map<std::string, bool> clips;  // clip -> loops
    std::function<void(const json&)> visit = [&](const json& node) {
        if (node.is_object()) {
            if (node.contains("sounds.Clip")) {
                const json& names = node["sounds.Clip"];
                const json loops = node.value("sounds.loop", json::array());
                for (std::size_t i = 0; i < names.size(); ++i) {
                    clips[names[i].get<std::string>()] = i < loops.size() && loops[i].get<int>() != 0;
                }
            }
            for (const auto& item : node.items()) {
                visit(item.value());
            }
        } else if (node.is_array()) {
            for (const json& item : node) {
                visit(item);
            }
        }
    };
    for (const auto& item : fs::directory_iterator(AssetsDir() / "scenes")) {
        if (item.path().extension() == ".json") {
            std::ifstream in(item.path());
            visit(json::parse(in));
        }
    }
    return clips;
}

TEST(GameSoundBankTest, EveryClipTheGamePlaysIsARecipeThatRendersCleanly) {
    const SoundBank bank(AssetsDir() / "sounds");
    const std::map<std::string, bool> wanted = ClipsTheGameNames();
    ASSERT_GE(wanted.size(), 15u);
    for (const auto& [name, loops] : wanted) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(bank.Has(name));
        const AudioClip clip = bank.Render(name, 48000);
        const std::size_t frames = clip.Frames();
        EXPECT_EQ(frames, static_cast<std::size_t>(std::llround(bank.Length(name) * 48000)));

        float peak = 0.0f, largestStep = 0.0f;
        std::size_t clipped = 0;
        for (std::size_t i = 0; i < clip.pcm.size(); ++i) {
            // The ends of the 16-bit range are where anything louder was clamped.
            clipped += clip.pcm[i] == std::numeric_limits<std::int16_t>::max() ||
                       clip.pcm[i] == std::numeric_limits<std::int16_t>::min();
            peak = std::max(peak, std::abs(clip.Sample(i)));
            if (i >= static_cast<std::size_t>(clip.channels)) {
                largestStep =
                    std::max(largestStep, std::abs(clip.Sample(i) - clip.Sample(i - clip.channels)));
            }
        }
        EXPECT_EQ(clipped, 0u);
        EXPECT_GT(peak, 0.1f);
        for (int c = 0; c < clip.channels; ++c) {
            const float first = clip.Sample(c);
            const float last = clip.Sample((frames - 1) * clip.channels + c);
            if (loops) {
                // Played on a loop, the last frame runs into the first.
                EXPECT_LE(std::abs(first - last), largestStep) << "channel " << c;
            } else {
                // A one-shot ends silent, so stopping it early or late never clicks.
                EXPECT_EQ(last, 0.0f) << "channel " << c;
            }
        }
    }
}

}  // namespace
