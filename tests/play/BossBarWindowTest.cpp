#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "PhotographedRun.h"

namespace {

using play_test::Picture;

// The bar's fill at some health: green through yellow to red, never bluish,
// and bright against the dark backing.
bool IsFill(const platform::Vec3& p) {
    return p.g > 120.0f && p.b < 90.0f && p.b + 40.0f < p.g && std::max(p.r, p.g) > 140.0f;
}
bool IsBacking(const platform::Vec3& p) {
    return std::max({p.r, p.g, p.b}) < 90.0f;
}

// The boss's bar as photographed: how much of it is filled and in what colour.
struct Bar {
    int width = 0;  // pixels from the fill's left end to the bar's right end
    float filled = 0.0f;
    platform::Vec3 colour{0.0f};
};

// The row of the area with the most fill, read from the fill's left end
// rightwards: fill (broken only by the reticle's thin lines), then the
// empty, dark part of the bar.
std::optional<Bar> FindBar(const Picture& picture, const platform::UiRect& area) {
    int bestRow = -1;
    int bestCount = 0;
    for (int y = int(area.min.y); y < int(area.max.y); ++y) {
        int count = 0;
        for (int x = int(area.min.x); x < int(area.max.x); ++x) {
            count += IsFill(picture.At(x, y)) ? 1 : 0;
        }
        if (count > bestCount) {
            bestCount = count;
            bestRow = y;
        }
    }
    if (bestRow < 0) {
        return std::nullopt;
    }
    int x = int(area.min.x);
    while (x < int(area.max.x) && !IsFill(picture.At(x, bestRow))) {
        ++x;
    }
    const int start = x;
    int lastFill = x;
    platform::Vec3 sum{0.0f};
    int fills = 0;
    for (; x < int(area.max.x); ++x) {
        const platform::Vec3 p = picture.At(x, bestRow);
        if (IsFill(p)) {
            lastFill = x;
            sum += p;
            ++fills;
        } else if (!IsBacking(p) || x - lastFill > 6) {
            break;
        }
    }
    // The gap the loop stopped in is the empty part, if it is dark up to
    // the bar's end.
    int end = lastFill + 1;
    while (end < int(area.max.x) && IsBacking(picture.At(end, bestRow))) {
        ++end;
    }
    Bar bar;
    bar.width = end - start;
    bar.filled = float(lastFill + 1 - start) / float(bar.width);
    bar.colour = sum / float(std::max(fills, 1));
    return bar;
}

// The boss phase in a window: a calm, quick crowd leaves the course at once,
// the boss comes out and runs, and two hits of the secondary gun (a saved
// "Serial Killer", which fires at each release) each take a part of its
// health. The bar over its head is read off the scoped view after each hit.
class BossBarWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::vector<double> times;
        for (double t = 11.6; t < 13.9; t += 0.3) {
            times.push_back(t);
        }
        static testing_support::TempDir save;
        const std::string prefs = (save.Path() / "save.db").string();
        testing_support::RunProgram(FREEZESHOT_EXE, {"prefs", "--prefs", prefs, "set", "currentSecondaryGun",
                                                     "string", "Serial Killer"});
        run = new play_test::PhotographedRun(
            R"({"t":1,"op":"tap","widget":"StartBtn"}
{"t":11.5,"op":"aim","target":"OldMan 1"}
{"t":11.5,"op":"release"}
{"t":12.5,"op":"aim","target":"OldMan 1"}
{"t":12.5,"op":"release"})",
            13.9, times,
            {"--set", "NpcController.stopFailChance=0", "--set", "NpcController.lateStopFailChance=0",
             "--set", "GeneralManager.allFailChance=-1", "--set", "NpcController.minSpeed=20", "--set",
             "NpcController.maxSpeed=20", "--set", "GeneralManager._lightChangeRate=30", "--set",
             "OldMan.runSpeed=10", "--prefs", prefs});
    }
    static void TearDownTestSuite() { delete run; }

    // The first picture taken a little after `time`, when the bar has
    // changed and the view has settled, and before `until`.
    static const Picture* After(double time, double until = 1e9) {
        for (const auto& shot : run->shots) {
            if (shot.time >= time + 0.15 && shot.time < until && shot.picture) {
                return &*shot.picture;
            }
        }
        return nullptr;
    }

    static play_test::PhotographedRun* run;
};

play_test::PhotographedRun* BossBarWindowTest::run = nullptr;

TEST_F(BossBarWindowTest, TheBarOverTheBossShrinksAndTurnsYellowAsItIsHit) {
    ASSERT_EQ(run->result.exitCode, 0) << run->result.err;
    ASSERT_GE(run->TimeOf({{"k", "ui"}, {"op", "ClosePlayerCountText"}}), 0.0) << "the boss never came out";
    const double first = run->TimeOf({{"k", "prefs"}, {"key", "shotsFired"}, {"value", 1}});
    const double second = run->TimeOf({{"k", "prefs"}, {"key", "shotsFired"}, {"value", 2}});
    ASSERT_GE(first, 0.0);
    ASSERT_GE(second, first);
    const Picture* once = After(first, second);
    const Picture* twice = After(second);
    ASSERT_TRUE(once != nullptr && twice != nullptr) << "no pictures between the shots";

    // The aim keeps the boss near the middle of the scope.
    const platform::UiRect middle{{460, 200}, {820, 560}};
    const std::optional<Bar> a = FindBar(*once, middle);
    const std::optional<Bar> b = FindBar(*twice, middle);
    ASSERT_TRUE(a && b) << "no bar drawn";
    SCOPED_TRACE(testing::Message() << "after one hit " << a->filled << " of " << a->width << "px, colour "
                                    << a->colour.r << "," << a->colour.g << "," << a->colour.b
                                    << "; after two " << b->filled << " of " << b->width << "px, colour "
                                    << b->colour.r << "," << b->colour.g << "," << b->colour.b);
    // Sized by the distance, a few dozen pixels at this range.
    EXPECT_GE(a->width, 20);
    EXPECT_LE(a->width, 150);
    EXPECT_GT(a->filled, 0.55f);
    EXPECT_LT(a->filled, 0.92f);
    EXPECT_LT(b->filled, a->filled - 0.1f);
    // From the gradient's yellow-green to its yellow.
    EXPECT_GT(b->colour.r, a->colour.r + 40.0f);
}

}  // namespace
