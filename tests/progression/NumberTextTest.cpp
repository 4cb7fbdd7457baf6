#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "progression/NumberText.h"

using game::NumberText;

namespace {

TEST(NumberText, Pattern0RoundsHalvesAwayFromZeroAndNeverShowsAPoint) {
    const std::vector<std::pair<float, std::string>> cases{
        {150.0f, "150"}, {100.0f, "100"}, {2.5f, "3"}, {99.5f, "100"},          {-2.5f, "-3"},
        {0.4f, "0"},     {-0.4f, "0"},    {0.0f, "0"}, {1234567.0f, "1234567"}, {49.49f, "49"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(NumberText::Pattern0(value), text) << value;
    }
}

TEST(NumberText, ShortestReadsBackAsTheSameFloat) {
    const std::vector<std::pair<float, std::string>> cases{
        {50.0f, "50"}, {100.0f, "100"}, {12.5f, "12.5"},   {0.1f, "0.1"},
        {-3.0f, "-3"}, {0.0f, "0"},     {75.25f, "75.25"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(NumberText::Shortest(value), text) << value;
    }
}

TEST(NumberText, DecimalIsPlainWithASignWhenNegative) {
    EXPECT_EQ(NumberText::Decimal(0), "0");
    EXPECT_EQ(NumberText::Decimal(-12), "-12");
    EXPECT_EQ(NumberText::Decimal(1000000), "1000000");
}

}  // namespace
