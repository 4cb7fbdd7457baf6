#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/core/Clock.h"
#include "platform/core/Engine.h"

namespace platform {
namespace {

TEST(Clock, ReadsADayOrAMinuteWithItsWeekdayAndRefusesAnythingElse) {
    struct Case {
        const char* text;
        int year, month, day, hour, minute, weekday, yearDay;
    };
    const Case valid[] = {
        {"2025-01-01", 2025, 1, 1, 0, 0, 3, 0},
        {"2024-02-29T23:59", 2024, 2, 29, 23, 59, 4, 59},
        {"2000-12-31T00:00", 2000, 12, 31, 0, 0, 0, 365},
        {"2027-01-02T08:05", 2027, 1, 2, 8, 5, 6, 1},
    };
    for (const Case& c : valid) {
        SCOPED_TRACE(c.text);
        const std::optional<std::tm> moment = Clock::ParseMoment(c.text);
        ASSERT_TRUE(moment.has_value());
        EXPECT_EQ(moment->tm_year + 1900, c.year);
        EXPECT_EQ(moment->tm_mon + 1, c.month);
        EXPECT_EQ(moment->tm_mday, c.day);
        EXPECT_EQ(moment->tm_hour, c.hour);
        EXPECT_EQ(moment->tm_min, c.minute);
        EXPECT_EQ(moment->tm_sec, 0);
        EXPECT_EQ(moment->tm_wday, c.weekday);
        EXPECT_EQ(moment->tm_yday, c.yearDay);
    }
    const char* invalid[] = {
        "2025-02-29",  // not a leap year
        "2025-13-01",  // no such month
        "2025-04-31",  // no such day
        "2025-00-10",       "2025-01-01T24:00",    "2025-01-01T12:60",
        "2025-1-01",         // digits are counted
        "2025-01-01 12:00",  // the separator is T
        "2025-01-01T12:0",  "2025-01-01T12:00:00", "+025-01-01",       "1899-12-31", "",
    };
    for (const char* text : invalid) {
        EXPECT_FALSE(Clock::ParseMoment(text).has_value()) << text;
    }
}

TEST(Clock, AnEngineShowsAFixedMomentUntilToldOtherwise) {
    Engine engine;
    ASSERT_TRUE(engine.GetClock().IsFixed());
    const std::tm moment = engine.GetClock().LocalNow();
    EXPECT_EQ(moment.tm_year + 1900, 2025);
    EXPECT_EQ(moment.tm_yday, 0);
    EXPECT_EQ(moment.tm_wday, 3);
    EXPECT_EQ(moment.tm_hour, 12);

    engine.SetClock(Clock::Fixed(*Clock::ParseMoment("2030-06-15T07:30")));
    EXPECT_EQ(engine.GetClock().LocalNow().tm_mday, 15);
    EXPECT_EQ(engine.GetClock().LocalNow().tm_min, 30);
    engine.SetClock(Clock::System());
    EXPECT_FALSE(engine.GetClock().IsFixed());
}

}  // namespace
}  // namespace platform
