#pragma once

#include <ctime>

// The local time the prefs tests stamp a damaged file with: 05 March 2025,
// 03:04:05, whatever day they run.
inline std::tm FixedNow() {
    std::tm moment{};
    moment.tm_year = 125;
    moment.tm_mon = 2;
    moment.tm_mday = 5;
    moment.tm_hour = 3;
    moment.tm_min = 4;
    moment.tm_sec = 5;
    moment.tm_wday = 3;
    return moment;
}
