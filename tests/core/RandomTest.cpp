#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

using platform::Random;

namespace {

TEST(RandomTest, IntegerDrawsStayInRangeAndReachBothEnds) {
    struct Case {
        int a, b;
        bool inclusive;
    };
    for (const Case c : {Case{1, 101, false}, Case{1, 100, true}, Case{-3, 3, true}, Case{0, 2, false}}) {
        Random random(7);
        std::set<int> seen;
        for (int i = 0; i < 20000; ++i) {
            const int v = c.inclusive ? random.RangeInclusive(c.a, c.b) : random.Range(c.a, c.b);
            ASSERT_GE(v, c.a);
            ASSERT_LE(v, c.inclusive ? c.b : c.b - 1);
            seen.insert(v);
        }
        const int last = c.inclusive ? c.b : c.b - 1;
        EXPECT_EQ(static_cast<int>(seen.size()), last - c.a + 1) << c.a << ".." << c.b;
    }
}

TEST(RandomTest, EmptyRangesGiveTheirLowEnd) {
    Random random(3);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.RangeInclusive(4, 4), 4);
}

TEST(RandomTest, FloatDrawsStayInsideAndBothEndsAreSteps) {
    Random random(11);
    for (int i = 0; i < 100000; ++i) {
        const float v = random.Range(-2.5f, 7.0f);
        ASSERT_GE(v, -2.5f);
        ASSERT_LE(v, 7.0f);
    }
    // The first and the last of the equally likely steps are the ends themselves.
    EXPECT_EQ(Random::FloatAtStep(-2.5f, 7.0f, 0), -2.5f);
    EXPECT_EQ(Random::FloatAtStep(-2.5f, 7.0f, Random::kFloatSteps), 7.0f);
    EXPECT_EQ(Random::FloatAtStep(0.1f, 0.3f, Random::kFloatSteps), 0.3f);
    EXPECT_LT(Random::FloatAtStep(0.0f, 1.0f, Random::kFloatSteps - 1), 1.0f);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequenceAndOthersDiffer) {
    Random a(42);
    Random b(42);
    Random c(43);
    int differences = 0;
    for (int i = 0; i < 1000; ++i) {
        const auto x = a.NextU32();
        ASSERT_EQ(x, b.NextU32());
        differences += x != c.NextU32();
    }
    EXPECT_GT(differences, 990);
}

TEST(RandomTest, KnownSequenceForSeedOne) {
    // Pinned: a change of generator or draw would change every trace, and must show here first.
    Random random(1);
    std::vector<int> draws;
    for (int i = 0; i < 8; ++i) {
        draws.push_back(random.RangeInclusive(1, 100));
    }
    EXPECT_EQ(draws, (std::vector<int>{96, 85, 53, 88, 73, 1, 55, 59}));
}

}  // namespace
