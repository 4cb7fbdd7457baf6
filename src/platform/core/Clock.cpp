#include "platform/core/Clock.h"

#include <charconv>
#include <chrono>

namespace platform {
namespace {

// Reads exactly `digits` decimal digits at `at`; false for anything else.
bool ReadNumber(std::string_view text, size_t at, size_t digits, int& value) {
    if (at + digits > text.size()) {
        return false;
    }
    const char* first = text.data() + at;
    const char* last = first + digits;
    for (const char* c = first; c != last; ++c) {
        if (*c < '0' || *c > '9') {
            return false;
        }
    }
    return std::from_chars(first, last, value).ec == std::errc();
}

// Weekday and day of the year from the civil calendar alone, so the result
// never depends on the machine's time zone.
std::tm CivilMoment(int year, int month, int day, int hour, int minute) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    const sys_days days(date);
    const sys_days newYear(std::chrono::year(year) / January / 1);
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = hour;
    moment.tm_min = minute;
    moment.tm_wday = static_cast<int>(weekday(days).c_encoding());
    moment.tm_yday = static_cast<int>((days - newYear).count());
    moment.tm_isdst = 0;
    return moment;
}

}  // namespace

std::tm Clock::DefaultMoment() {
    return CivilMoment(2025, 1, 1, 12, 0);
}

Clock Clock::System() {
    return Clock(std::nullopt);
}

Clock Clock::Fixed(const std::tm& moment) {
    return Clock(moment);
}

std::optional<std::tm> Clock::ParseMoment(std::string_view text) {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    if (text.size() != 10 && text.size() != 16) {
        return std::nullopt;
    }
    if (!ReadNumber(text, 0, 4, year) || text[4] != '-' || !ReadNumber(text, 5, 2, month) || text[7] != '-' ||
        !ReadNumber(text, 8, 2, day)) {
        return std::nullopt;
    }
    if (text.size() == 16 && (text[10] != 'T' || !ReadNumber(text, 11, 2, hour) || text[13] != ':' ||
                              !ReadNumber(text, 14, 2, minute))) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1900 || !date.ok() || hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return CivilMoment(year, month, day, hour, minute);
}

std::tm Clock::LocalNow() const {
    if (_fixed) {
        return *_fixed;
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::uint64_t Clock::SystemSeed() {
    return static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace platform
