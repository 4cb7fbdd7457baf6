#include <gtest/gtest.h>

#include <optional>

#include "GlTest.h"
#include "platform/render/ui/UiAtlas.h"

using platform::UiAtlas;

namespace {

using UiAtlasTest = render_ui_test::GlTest;

// Lines of text one size apart share a shelf; an icon far shorter opens its
// own; and a page that is full says so rather than overlapping.
TEST_F(UiAtlasTest, NearlyEqualHeightsShareAShelfAndAFullPageTakesNoMore) {
    UiAtlas atlas;
    atlas.AddPage();
    const std::optional<UiAtlas::Slot> tall = atlas.TryPlace(100, 34);
    const std::optional<UiAtlas::Slot> nearly = atlas.TryPlace(100, 30);
    const std::optional<UiAtlas::Slot> small = atlas.TryPlace(20, 10);
    ASSERT_TRUE(tall && nearly && small);
    EXPECT_EQ(nearly->y, tall->y) << "a line 4 px shorter joins the taller one's shelf";
    EXPECT_GE(nearly->x, tall->x + 100) << "side by side, never on top of each other";
    EXPECT_NE(small->y, tall->y) << "a 10 px icon would waste most of a 40 px shelf";

    // Images half a page wide and high (with their borders): four to a page.
    UiAtlas full;
    full.AddPage();
    int placed = 0;
    while (full.TryPlace(UiAtlas::kPageSide / 2 - 2, UiAtlas::kPageSide / 2 - 2)) {
        ++placed;
        ASSERT_LE(placed, 4);
    }
    EXPECT_EQ(placed, 4);
    full.AddPage();
    const auto next = full.TryPlace(UiAtlas::kPageSide / 2 - 2, UiAtlas::kPageSide / 2 - 2);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->page, 1);
}

}  // namespace
