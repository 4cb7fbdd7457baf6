#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace {

constexpr double kStep = 1.0 / 60.0;

// Counts its frames and the game time it saw, and runs a routine of waits.
class Ticker : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Ticker)
    void Update() override {
        ++updates;
        seen += GetTime().DeltaTime();
    }
    void LateUpdate() override { ++lateUpdates; }
    platform::Routine Beats() {
        for (;;) {
            co_await platform::WaitForSeconds{0.5};
            beats.push_back(GetTime().GameTime());
        }
    }
    int updates = 0;
    int lateUpdates = 0;
    double seen = 0.0;
    std::vector<double> beats;
};

// What a pause panel is: it goes on while everything else waits.
class AwakeTicker : public Ticker {
public:
    FREEZESHOT_COMPONENT(AwakeTicker)
    bool RunsWhilePaused() const override { return true; }
};

TEST(PauseTest, GameTimeHooksAndRoutinesWaitWhileThePanelGoesOn) {
    platform::Engine engine;
    engine.GetTrace().SetCapture(true);
    auto* game = engine.ActiveScene().CreateObject("game")->AddComponent<Ticker>();
    auto* panel = engine.ActiveScene().CreateObject("panel")->AddComponent<AwakeTicker>();
    game->StartRoutine(game->Beats());
    for (int i = 0; i < 60; ++i) {
        engine.Frame(kStep);
    }
    // Asked for in a frame, the pause starts with the next one.
    engine.RequestPause(true);
    EXPECT_FALSE(engine.Paused());
    const double pausedAt = engine.GetTime().GameTime();
    const int updatesBefore = game->updates;
    for (int i = 0; i < 600; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_TRUE(engine.Paused());
    EXPECT_EQ(engine.GetTime().GameTime(), pausedAt);
    EXPECT_EQ(game->updates, updatesBefore);
    EXPECT_EQ(game->lateUpdates, updatesBefore);
    EXPECT_EQ(panel->updates, updatesBefore + 600);
    EXPECT_EQ(engine.GetTime().UnscaledDeltaTime(), static_cast<float>(kStep));
    // A component made while paused starts only once the game runs again.
    auto* late = engine.ActiveScene().CreateObject("late")->AddComponent<Ticker>();
    engine.Frame(kStep);
    EXPECT_FALSE(late->Started());

    engine.RequestPause(false);
    for (int i = 0; i < 60; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_TRUE(late->Started());
    EXPECT_EQ(game->updates, updatesBefore + 60);
    EXPECT_NEAR(game->seen, 120 * kStep, 1e-4);
    // The beats keep their game times as if there had been no pause.
    ASSERT_EQ(game->beats.size(), 4u);
    for (size_t i = 0; i < game->beats.size(); ++i) {
        EXPECT_NEAR(game->beats[i], 0.5 * static_cast<double>(i + 1), 1e-4);
    }
    int pauseEvents = 0;
    for (const std::string& line : engine.GetTrace().Captured()) {
        pauseEvents += line.find("\"k\":\"pause\"") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(pauseEvents, 2);
}

}  // namespace
