#include <gtest/gtest.h>

#include "LevelTestSupport.h"
#include "level/CounterManager.h"
#include "platform/ui/Text.h"

namespace {

using level_test::Level;

struct CountdownLevel : Level {
    CountdownLevel() {
        platform::GameObject* counterObject = scene.CreateObject("Counter");
        textObject = scene.CreateObject("CounterText");
        text = textObject->AddComponent<platform::Text>();
        textObject->SetActive(false);
        counter = counterObject->AddComponent<game::CounterManager>();
        counter->counterText = text;
        counter->countTime = 3.7f;
        manager->_counterManager = counter;
        engine.Frame(dt);
    }
    // The texts the countdown showed since `from`, with the frame of each.
    std::vector<std::pair<std::string, std::int64_t>> Shown(size_t from) {
        std::vector<std::pair<std::string, std::int64_t>> shown;
        const auto& lines = engine.GetTrace().Captured();
        for (size_t i = from; i < lines.size(); ++i) {
            const auto e = level_test::json::parse(lines[i]);
            if (e.value("k", "") == "text") {
                shown.emplace_back(e.value("text", ""), e.value("f", std::int64_t{0}));
            }
        }
        return shown;
    }
    // Frames until the level leaves Pause (limit: -1), and GameStart count
    // measured by the state changes traced on the way.
    int FramesUntilPlay(int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(dt);
            if (manager->CurrentState() == game::GameState::Play) {
                return i;
            }
        }
        return -1;
    }
    platform::Text* text = nullptr;
    game::CounterManager* counter = nullptr;
    platform::GameObject* textObject = nullptr;
};

TEST(CountdownTest, CountsDownFromFiveOncePerSecondThenStartsTheLevel) {
    CountdownLevel level;
    const std::int64_t frame0 = level.engine.GetTime().FrameCount();
    const size_t mark = level.Mark();
    const platform::Ref<game::CounterManager> counter = level.counter;
    level.manager->ManualGameStart();
    EXPECT_TRUE(level.textObject->ActiveSelf());
    // At 4 frames a second: the first second counts from the frame after the
    // start (5 frames), each later one from the frame of the change itself (4
    // frames); the level starts on the first frame after 5 seconds of frame
    // time, while "1" is still up, so no 0 shows.
    EXPECT_EQ(level.FramesUntilPlay(), 21);
    using Shown = std::vector<std::pair<std::string, std::int64_t>>;
    EXPECT_EQ(
        level.Shown(mark),
        (Shown{{"5", frame0}, {"4", frame0 + 5}, {"3", frame0 + 9}, {"2", frame0 + 13}, {"1", frame0 + 17}}));
    EXPECT_FALSE(level.textObject->ActiveSelf());
    level.Step(8);
    EXPECT_FALSE(counter);  // removed, so it runs once per loaded level
}

TEST(CountdownTest, TheLevelStartsExactlyOnce) {
    CountdownLevel level;
    level.manager->ManualGameStart();
    const size_t mark = level.Mark();
    level.Step(60);
    EXPECT_EQ(level_test::Words(level.engine, mark, {"state"}), std::vector<std::string>{"state Play"});
    EXPECT_EQ(level_test::Words(level.engine, mark, {"prefs session_kill"}).size(), 1u);
}

TEST(CountdownTest, ManualStartOpensTheInGameScreensAroundTheCountdown) {
    CountdownLevel level;
    const size_t mark = level.Mark();
    level.manager->ManualGameStart();
    EXPECT_EQ(level_test::Words(level.engine, mark, {"ui CloseStartUI", "ui OpenInGameUI", "ui OpenLightUI"}),
              (std::vector<std::string>{"ui CloseStartUI", "ui OpenInGameUI", "ui OpenLightUI"}));
    EXPECT_EQ(level.manager->CurrentState(), game::GameState::Pause);
}

TEST(CountdownTest, ZeroOrLessStartsOnTheNextFrameAfterShowingTheNumber) {
    for (int from : {0, -2}) {
        SCOPED_TRACE(from);
        CountdownLevel level;
        const size_t mark = level.Mark();
        level.counter->StartCounting(from);
        EXPECT_EQ(level.FramesUntilPlay(), 1);
        ASSERT_EQ(level.Shown(mark).size(), 1u);
        EXPECT_EQ(level.Shown(mark)[0].first, std::to_string(from));
    }
}

TEST(CountdownTest, BeforeCountingItShowsTheWholePartOfItsSetTime) {
    CountdownLevel level;
    EXPECT_EQ(level.text->GetText(), "3");
    EXPECT_EQ(level.counter->DisplayTime(), 3);
    EXPECT_FALSE(level.counter->Counting());
    EXPECT_EQ(level.manager->CurrentState(), game::GameState::Pause);
}

}  // namespace
