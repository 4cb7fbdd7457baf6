// Every level ends with no one shooting: the crowd runs, fails and flees, and
// the light must never stand still for good. Many seeds on every map, played
// in this process, each to GameEnd within a bound worked out from the course.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "GameRun.h"
#include "contestants/NpcController.h"
#include "contestants/OldMan.h"
#include "level/EnvironmentManager.h"
#include "level/GeneralManager.h"
#include "level/MapInfo.h"

namespace {

using game::GameState;
using game::GeneralManager;

// Seeds per map. A level takes about 0.03 s (Map_0) to 0.06 s (Map_5) of a
// release build's time; 40 seeds keep the whole table near 10 s. When marked
// contestants were held by the frozen crowd, the first seed to hang was 10 on
// Map_0, 14 on Map_1, 25 on Map_2, 27 on Map_3 and 24 on Map_5.
// FREEZESHOT_END_SEEDS=N runs N per map instead, for a wider sweep by hand.
int SeedsPerMap() {
    const char* seeds = std::getenv("FREEZESHOT_END_SEEDS");
    return seeds != nullptr ? std::atoi(seeds) : 40;
}

struct EndCase {
    const char* name;
    int savedMap;
    const char* playedMap;
    bool everySeed;  // or just the first few
};

float Planar(const platform::Vec3& a, const platform::Vec3& b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

// Game time by which a level with no shots has ended, counted from its start
// (Play, after the countdown). A level left alone ends by the third escape,
// or by the boss escaping once the crowd has finished. So it lasts at most:
// - the crowd's run: the farthest contestant's way to its finish point at the
//   lowest speed, run only on green (3 s of every 6 s), so twice that;
// - the red lights held by failed contestants: each hold ends with at least
//   one escape, so there are at most three, each the longest way a marked
//   contestant may run (between a finish and an escape point) at the lowest
//   speed, plus the 0.5 s before it is marked and a late move's 2 s;
// - the boss's run: its longest way to a finish point at its speed;
// and 10 s for the frames at each light change, speeding up and crowding.
double EndBound(scene_test::GameRun& game) {
    GeneralManager* manager = GeneralManager::Instance.Get();
    float slowest = 1e9f;
    float course = 0.0f;
    float flight = 0.0f;
    for (const auto& ref : manager->playerList) {
        const game::NpcController& npc = *ref;
        slowest = std::min(slowest, npc.minSpeed);
        course = std::max(course, Planar(npc.GetTransform().Position(), npc.FinishTarget()));
        flight = std::max(flight, Planar(npc.FinishTarget(), npc.EscapeTarget()));
    }
    const game::MapInfo& map = *manager->environmentManager->GetLoadedMapInfo();
    double boss = 0.0;
    for (const game::OldMan* oldMan : game.Scene().FindObjectsOfType<game::OldMan>(true)) {
        for (const auto& finish : map.finishDestinations) {
            boss = std::max(boss, static_cast<double>(Planar(oldMan->GetTransform().Position(),
                                                             finish->GetTransform().Position())) /
                                      oldMan->runSpeed);
        }
    }
    return 2.0 * course / slowest + 3.0 * (flight / slowest + 2.5) + boss + 10.0;
}

class LevelEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(LevelEnds, EveryLevelLeftAloneReachesGameEndInTime) {
    const EndCase& c = GetParam();
    const int seeds = c.everySeed ? SeedsPerMap() : 3;
    for (int seed = 1; seed <= seeds; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        scene_test::GameRun run(
            {.seed = static_cast<std::uint64_t>(seed), .savedInts = {{"currentMap", c.savedMap}}});
        run.Frames(2);
        ASSERT_EQ(GeneralManager::Instance->environmentManager->currentMap, c.playedMap);
        run.Tap("StartBtn");
        GeneralManager& manager = *GeneralManager::Instance;
        run.Seconds(6.0);  // the countdown
        ASSERT_TRUE(manager.CurrentState() == GameState::Play);
        const double bound = EndBound(run);
        const double started = run.engine->GetTime().GameTime();
        while (manager.CurrentState() != GameState::GameEnd &&
               run.engine->GetTime().GameTime() - started < bound) {
            run.Frames(1);
        }
        ASSERT_TRUE(manager.CurrentState() == GameState::GameEnd)
            << "still running " << bound << " s after the start: " << manager.playerList.size()
            << " contestants left, " << manager.NumOfFailed() << " failed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Maps, LevelEnds,
    ::testing::Values(EndCase{"Map_0", 0, "Maps/Map_0", true}, EndCase{"Map_1", 1, "Maps/Map_1", true},
                      EndCase{"Map_2", 2, "Maps/Map_2", true}, EndCase{"Map_3", 3, "Maps/Map_3", true},
                      EndCase{"Map_4", 4, "Maps/Map_4", true}, EndCase{"Map_5", 5, "Maps/Map_5", true},
                      // A saved number with no map plays map 0, to its end.
                      EndCase{"NoMap999", 999, "Maps/Map_0", false},
                      EndCase{"NoMapMinus5", -5, "Maps/Map_0", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
