#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "GameRun.h"
#include "platform/ui/Widget.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

using nlohmann::json;

// A PNG the program wrote, with rows flipped so (0, 0) is the bottom-left
// corner, as the game's screen points are.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    static std::optional<Picture> Load(const std::filesystem::path& file) {
        int w = 0;
        int h = 0;
        int channels = 0;
        unsigned char* data = stbi_load(file.string().c_str(), &w, &h, &channels, 3);
        if (data == nullptr) {
            return std::nullopt;
        }
        Picture picture{w, h, std::vector<unsigned char>(static_cast<size_t>(w * h * 3))};
        for (int y = 0; y < h; ++y) {
            std::copy_n(data + static_cast<size_t>((h - 1 - y) * w * 3), w * 3,
                        picture.rgb.begin() + static_cast<long>(y * w * 3));
        }
        stbi_image_free(data);
        return picture;
    }

    // Mean colour over a rectangle of screen pixels.
    platform::Vec3 Mean(platform::UiRect rect) const {
        platform::Vec3 sum{0.0f};
        int count = 0;
        for (int y = std::max(0, int(rect.min.y)); y < std::min(height, int(rect.max.y)); ++y) {
            for (int x = std::max(0, int(rect.min.x)); x < std::min(width, int(rect.max.x)); ++x) {
                const unsigned char* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
                sum += platform::Vec3(p[0], p[1], p[2]);
                ++count;
            }
        }
        return count > 0 ? sum / float(count) : sum;
    }

    // Pixels in the rectangle for which `test(r, g, b)` holds.
    template <typename Test>
    int Count(platform::UiRect rect, Test test) const {
        int count = 0;
        for (int y = std::max(0, int(rect.min.y)); y < std::min(height, int(rect.max.y)); ++y) {
            for (int x = std::max(0, int(rect.min.x)); x < std::min(width, int(rect.max.x)); ++x) {
                const unsigned char* p = &rgb[static_cast<size_t>((y * width + x) * 3)];
                count += test(int(p[0]), int(p[1]), int(p[2])) ? 1 : 0;
            }
        }
        return count;
    }
};

float Brightness(platform::Vec3 colour) {
    return (colour.r + colour.g + colour.b) / 3.0f;
}

platform::UiRect Shrunk(platform::UiRect rect, float fraction) {
    const platform::Vec2 inset = rect.Size() * fraction * 0.5f;
    return {rect.min + inset, rect.max - inset};
}

// One windowed level, rendered offscreen and photographed as it goes: the
// start screen, the race every half second, then the view scoped in. The
// run is judged by what a player would see, not by exact pixels, and each
// race picture is matched to the light the trace says was on.
class PlayWindowTest : public ::testing::Test {
protected:
    static constexpr double kScopedAt = 17.8;

    struct Shot {
        double time;
        std::optional<Picture> picture;
    };

    static void SetUpTestSuite() {
        dir = new testing_support::TempDir();
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        setenv("LP_NUM_THREADS", "2", 0);
        const auto script = dir->Write("script.jsonl", R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":17.2,"op":"press","x":0.5,"y":0.5})");
        std::vector<std::string> args = {"play",
                                         "--size",
                                         "1280x720",
                                         "--start-scene",
                                         "1",
                                         "--seed",
                                         "3",
                                         "--prefs",
                                         ":memory:",
                                         "--assets",
                                         scene_test::AssetsDir().string(),
                                         "--script",
                                         script.string(),
                                         "--trace",
                                         (dir->Path() / "trace.jsonl").string(),
                                         "--seconds",
                                         "18.2",
                                         "--log-level",
                                         "error"};
        std::vector<double> times = {0.5};
        for (double t = 7.0; t <= 16.5; t += 0.5) {
            times.push_back(t);
        }
        times.push_back(kScopedAt);
        for (double t : times) {
            args.push_back("--screenshot");
            args.push_back(std::to_string(t) + ":" + (dir->Path() / (std::to_string(t) + ".png")).string());
        }
        result = new testing_support::ProgramResult(testing_support::RunProgram(FREEZESHOT_EXE, args));
        shots = new std::vector<Shot>();
        for (double t : times) {
            shots->push_back({t, Picture::Load(dir->Path() / (std::to_string(t) + ".png"))});
        }
        lights = new std::vector<std::pair<double, std::string>>();
        std::ifstream trace(dir->Path() / "trace.jsonl");
        for (std::string line; std::getline(trace, line);) {
            const json event = json::parse(line);
            if (event["k"] == "light") {
                lights->emplace_back(event["t"].get<double>(), event["light"].get<std::string>());
            }
        }
    }

    static void TearDownTestSuite() {
        delete shots;
        delete lights;
        delete result;
        delete dir;
    }

    void SetUp() override {
        ASSERT_EQ(result->exitCode, 0) << result->err;
        for (const Shot& shot : *shots) {
            ASSERT_TRUE(shot.picture) << "no screenshot at " << shot.time;
        }
    }

    // The light that had been on for at least a quarter second at `time`
    // and stays on for another quarter: a picture taken on a change could
    // show either.
    static std::string SteadyLight(double time) {
        std::string light;
        for (size_t i = 0; i < lights->size(); ++i) {
            const double from = (*lights)[i].first;
            const double to = i + 1 < lights->size() ? (*lights)[i + 1].first : 1e9;
            if (time >= from + 0.25 && time <= to - 0.25) {
                light = (*lights)[i].second;
            }
        }
        return light;
    }

    // Where a widget of the game scene sits on a 1280 x 720 screen.
    static platform::UiRect WidgetRect(const std::string& name) {
        scene_test::GameRun run;
        platform::GameObject* object = run.engine->ActiveScene().Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        auto* widget = object != nullptr ? object->GetComponent<platform::Widget>() : nullptr;
        return widget != nullptr ? widget->ScreenRect() : platform::UiRect{};
    }

    static const Picture& At(double time) {
        for (const Shot& shot : *shots) {
            if (std::abs(shot.time - time) < 1e-6) {
                return *shot.picture;
            }
        }
        throw std::runtime_error("no shot at that time");
    }

    static testing_support::TempDir* dir;
    static testing_support::ProgramResult* result;
    static std::vector<Shot>* shots;
    static std::vector<std::pair<double, std::string>>* lights;
};

testing_support::TempDir* PlayWindowTest::dir = nullptr;
testing_support::ProgramResult* PlayWindowTest::result = nullptr;
std::vector<PlayWindowTest::Shot>* PlayWindowTest::shots = nullptr;
std::vector<std::pair<double, std::string>>* PlayWindowTest::lights = nullptr;

TEST_F(PlayWindowTest, TheStartScreenShowsItsStartButton) {
    const platform::UiRect button = Shrunk(WidgetRect("StartBtn"), 0.2f);
    ASSERT_GT(button.Size().x, 10.0f);
    const platform::Vec3 onStart = At(0.5).Mean(button);
    const platform::Vec3 inRace = At(10.0).Mean(button);
    // The same spot once the race has begun shows the course instead.
    EXPECT_GT(glm::length(onStart - inRace), 40.0f)
        << "start " << onStart.r << "," << onStart.g << "," << onStart.b;
}

TEST_F(PlayWindowTest, TheRedLampIsLitOnRedAndTheGreenOneOnGreen) {
    const platform::UiRect redLamp = Shrunk(WidgetRect("RedLight"), 0.5f);
    const platform::UiRect greenLamp = Shrunk(WidgetRect("GreenLight"), 0.5f);
    auto lit = [](platform::Vec3 colour, int channel) {
        const float other = channel == 0 ? colour.g : colour.r;
        return colour[channel] > 140.0f && colour[channel] > other + 50.0f;
    };
    int red = 0;
    int green = 0;
    for (const Shot& shot : *shots) {
        if (shot.time < 7.0 || shot.time > 16.5) {
            continue;
        }
        const std::string light = SteadyLight(shot.time);
        const platform::Vec3 r = shot.picture->Mean(redLamp);
        const platform::Vec3 g = shot.picture->Mean(greenLamp);
        SCOPED_TRACE(testing::Message()
                     << "t=" << shot.time << " light " << light << " red lamp " << r.r << "," << r.g << ","
                     << r.b << " green lamp " << g.r << "," << g.g << "," << g.b);
        if (light == "Red") {
            ++red;
            EXPECT_TRUE(lit(r, 0));
            EXPECT_FALSE(lit(g, 1));
        } else if (light == "Green") {
            ++green;
            EXPECT_TRUE(lit(g, 1));
            EXPECT_FALSE(lit(r, 0));
        }
    }
    // The run must have shown both lights, or the test proves nothing.
    EXPECT_GT(red, 0);
    EXPECT_GT(green, 0);
}

TEST_F(PlayWindowTest, TheCrowdIsOnTheCourse) {
    const Picture& race = At(8.0);
    // Contestants' tracksuits: a saturated teal nowhere else on the course.
    const int crowd = race.Count({{0, 0}, {float(race.width), float(race.height) * 0.8f}},
                                 [](int r, int g, int b) { return g > r + 40 && b > r + 20 && g > 80; });
    EXPECT_GT(crowd, 200);
}

TEST_F(PlayWindowTest, ScopingDarkensTheCornersAndKeepsTheCentreClear) {
    const Picture& scoped = At(kScopedAt);
    const float w = float(scoped.width);
    const float h = float(scoped.height);
    for (const platform::UiRect corner :
         {platform::UiRect{{0, 0}, {60, 60}}, platform::UiRect{{w - 60, 0}, {w, 60}},
          platform::UiRect{{0, h - 60}, {60, h}}, platform::UiRect{{w - 60, h - 60}, {w, h}}}) {
        EXPECT_LT(Brightness(scoped.Mean(corner)), 35.0f);
    }
    const platform::UiRect centre{{w * 0.5f - 120, h * 0.5f - 120}, {w * 0.5f + 120, h * 0.5f + 120}};
    EXPECT_GT(Brightness(scoped.Mean(centre)), 60.0f);
    // Unscoped, the same corners show the world.
    EXPECT_GT(Brightness(At(16.5).Mean({{0, h - 60}, {60, h}})), 60.0f);
}

}  // namespace

namespace {

// Without a display, and without the offscreen driver, play says so in one
// line and points to the headless run instead of failing somewhere deeper.
TEST(PlayWithoutDisplay, SaysSoInOneLineAndPointsToSim) {
    std::map<std::string, std::optional<std::string>> saved;
    for (const char* name : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        unsetenv(name);
    }
    const auto result = testing_support::RunProgram(FREEZESHOT_EXE, {"play", "--prefs", ":memory:"});
    for (const auto& [name, value] : saved) {
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        }
    }
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("no display"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("freezeshot sim"), std::string::npos) << result.err;
}

}  // namespace
