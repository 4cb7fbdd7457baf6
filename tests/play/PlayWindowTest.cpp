#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "GameRun.h"
#include "PhotographedRun.h"
#include "platform/ui/Widget.h"
#include "support/RunProgram.h"

namespace {

using play_test::Brightness;
using play_test::Picture;
using play_test::Shrunk;

// One windowed level, rendered offscreen and photographed as it goes: the
// start screen, the race every half second, the view scoped in, then a
// guard shot by mistake and the fail scene that follows. The run is judged
// by what a player would see, not by exact pixels, and each race picture is
// matched to the light the trace says was on.
class PlayWindowTest : public ::testing::Test {
protected:
    static constexpr double kScopedAt = 17.8;
    // Late enough for the fail scene that follows the shot at the guard.
    static constexpr double kFailShots[] = {20.2, 20.6, 21.0};

    static void SetUpTestSuite() {
        std::vector<double> times = {0.5};
        for (double t = 7.0; t <= 16.5; t += 0.5) {
            times.push_back(t);
        }
        times.push_back(kScopedAt);
        times.insert(times.end(), std::begin(kFailShots), std::end(kFailShots));
        run = new play_test::PhotographedRun(R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":17.2,"op":"press","x":0.5,"y":0.5}
{"t":18.3,"op":"aim","target":"Guard 2"}
{"t":18.3,"op":"release"})",
                                             21.0, times);
        lights = new std::vector<std::pair<double, std::string>>();
        for (const nlohmann::json& event : run->trace) {
            if (event["k"] == "light") {
                lights->emplace_back(event["t"].get<double>(), event["light"].get<std::string>());
            }
        }
    }

    static void TearDownTestSuite() {
        delete lights;
        delete run;
    }

    void SetUp() override {
        ASSERT_EQ(run->result.exitCode, 0) << run->result.err;
        for (const auto& shot : run->shots) {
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
        scene_test::GameRun game;
        platform::GameObject* object = game.engine->ActiveScene().Find(name, true);
        EXPECT_NE(object, nullptr) << name;
        auto* widget = object != nullptr ? object->GetComponent<platform::Widget>() : nullptr;
        return widget != nullptr ? widget->ScreenRect() : platform::UiRect{};
    }

    static const Picture& At(double time) { return run->At(time); }

    static play_test::PhotographedRun* run;
    static std::vector<std::pair<double, std::string>>* lights;
};

play_test::PhotographedRun* PlayWindowTest::run = nullptr;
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
    for (const auto& shot : run->shots) {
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

TEST_F(PlayWindowTest, TheFailSceneShowsTheTowerAndItsGuardsBesideTheFailScreen) {
    const double failed = run->TimeOf({{"k", "ui"}, {"op", "OpenFailUI"}});
    ASSERT_GE(failed, 0.0) << "the shot at the guard did not lose the level";
    const double* when = std::find_if(std::begin(kFailShots), std::end(kFailShots),
                                      [&](double t) { return t >= failed + 0.5; });
    ASSERT_NE(when, std::end(kFailShots)) << "the fail scene began only at " << failed;
    const Picture& view = At(*when);
    // The fail screen covers the middle; the left of it, clear of the
    // buttons, is where the view frames the tower.
    const platform::UiRect left{{0, 0}, {280, float(view.height)}};
    const float area = left.Size().x * left.Size().y;
    const int wood = view.Count(
        left, [](int r, int g, int b) { return r > g && g > b && r - b > 18 && g * 100 < r * 82; });
    const int guards =
        view.Count(left, [](int r, int g, int b) { return r > 45 && r * 10 > g * 18 && b > g + 10; });
    const int sky = view.Count(left, [](int r, int, int b) { return b > r + 20; });
    EXPECT_GT(wood, area * 0.075f) << "too little of the tower";
    EXPECT_GT(guards, 800) << "the guards are not in view";
    EXPECT_LT(sky, area * 0.15f) << "mostly sky";
}

}  // namespace

namespace {

// A picture that does not all reach the disk ends the run as any output
// that cannot be written does, not with success and a cut-off PNG.
TEST(PlayScreenshot, OneThatCannotBeWrittenInFullExitsTwoWithOneLine) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const auto result = testing_support::RunProgram(
        FREEZESHOT_EXE,
        {"play", "--size", "640x360", "--prefs", ":memory:", "--assets", scene_test::AssetsDir().string(),
         "--seconds", "1", "--log-level", "error", "--screenshot", "0.2:/dev/full"});
    EXPECT_EQ(result.exitCode, 2) << result.err;
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("--screenshot /dev/full: could not be written in full"), std::string::npos)
        << result.err;
}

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
