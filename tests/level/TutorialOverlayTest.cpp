// The teaching overlay over the game's own level manager.

#include <gtest/gtest.h>

#include "LevelTestSupport.h"
#include "level/TutorialManager.h"

namespace {

using level_test::Level;
using level_test::Words;

TEST(TutorialOverlayTest, StartsTheLevelAndFromTheFirstRedAfterAGreenHoldsTheGameUntilContinue) {
    Level level;
    auto* overlay = level.scene.CreateObject("Tutorial")->AddComponent<game::TutorialManager>();
    const size_t mark = level.Mark();
    level.engine.Frame(level.dt);
    // Its first frame starts the level as the start control would.
    EXPECT_EQ(Words(level.engine, mark, {"ui CloseStartUI", "ui OpenInGameUI"}),
              (std::vector<std::string>{"ui CloseStartUI", "ui OpenInGameUI"}));
    level.manager->GameStart();
    const size_t play = level.Mark();
    level.FramesUntilLightChange();
    EXPECT_FALSE(overlay->PanelUp());
    level.FramesUntilLightChange();
    EXPECT_EQ(Words(level.engine, play, {"light", "ui OpenMainTutorialUI"}),
              (std::vector<std::string>{"light Green", "light Red", "ui OpenMainTutorialUI"}));
    EXPECT_TRUE(overlay->PanelUp());
    level.Step(1);
    ASSERT_TRUE(level.engine.Paused());
    const float counter = level.manager->LightCounter();
    level.Step(600);
    EXPECT_TRUE(level.engine.Paused());
    EXPECT_EQ(level.manager->LightCounter(), counter);

    overlay->Continue();
    level.Step(1);
    EXPECT_FALSE(level.engine.Paused());
    EXPECT_FALSE(overlay->PanelUp());
    for (int change = 0; change < 4; ++change) {
        level.FramesUntilLightChange();
    }
    const auto words = Words(level.engine, play, {"ui OpenMainTutorialUI", "ui CloseMainTutorialUI"});
    EXPECT_EQ(words, (std::vector<std::string>{"ui OpenMainTutorialUI", "ui CloseMainTutorialUI"}));
    EXPECT_TRUE(overlay->Opened());
}

TEST(TutorialOverlayTest, EscResumingTheGameClosesThePanelWithIt) {
    Level level;
    auto* overlay = level.scene.CreateObject("Tutorial")->AddComponent<game::TutorialManager>();
    level.engine.Frame(level.dt);
    level.manager->GameStart();
    level.FramesUntilLightChange();
    level.FramesUntilLightChange();
    ASSERT_TRUE(overlay->PanelUp());
    level.Step(2);
    // What the pause panel's Resume does.
    level.engine.RequestPause(false);
    level.Step(2);
    EXPECT_FALSE(overlay->PanelUp());
    EXPECT_FALSE(level.engine.Paused());
}

}  // namespace
