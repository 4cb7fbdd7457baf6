// The teaching overlay over the game's own level manager.

#include <gtest/gtest.h>

#include <algorithm>

#include "LevelTestSupport.h"
#include "level/TutorialManager.h"

namespace {

using level_test::Level;
using level_test::Words;

TEST(TutorialOverlayTest, StartsTheLevelAndShowsThePanelFromTheFirstRedAfterAGreenToTheNextGreen) {
    Level level;
    auto* overlay = level.scene.CreateObject("Tutorial")->AddComponent<game::TutorialManager>();
    const size_t mark = level.Mark();
    level.engine.Frame(level.dt);
    // Its first frame starts the level as the start control would.
    EXPECT_EQ(Words(level.engine, mark, {"ui CloseStartUI", "ui OpenInGameUI"}),
              (std::vector<std::string>{"ui CloseStartUI", "ui OpenInGameUI"}));
    level.manager->GameStart();
    const size_t play = level.Mark();
    for (int change = 0; change < 6; ++change) {
        level.FramesUntilLightChange();
    }
    const auto words =
        Words(level.engine, play, {"light", "ui OpenMainTutorialUI", "ui CloseMainTutorialUI"});
    // Up to its first closing: it closes on the frame the light turns green.
    const auto firstClose = std::find(words.begin(), words.end(), "ui CloseMainTutorialUI");
    ASSERT_NE(firstClose, words.end());
    EXPECT_EQ(std::vector<std::string>(words.begin(), firstClose + 1),
              (std::vector<std::string>{"light Green", "light Red", "ui OpenMainTutorialUI", "light Green",
                                        "ui CloseMainTutorialUI"}));
    EXPECT_EQ(std::count(words.begin(), words.end(), "ui OpenMainTutorialUI"), 1);
    EXPECT_GE(std::count(words.begin(), words.end(), "ui CloseMainTutorialUI"), 1);
    EXPECT_TRUE(overlay->Opened());
}

}  // namespace
