#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string_view>

namespace platform {

// The local date and time the game reads (a first-play date, the name given
// to a damaged save kept aside). A window run reads the system clock; a
// headless run reads a fixed moment, so its trace is the same on any day.
// Nothing else in the program reads the wall clock.
class Clock {
public:
    // The moment a fixed clock shows unless told otherwise: noon on
    // Wednesday, 1 January 2025.
    static std::tm DefaultMoment();

    static Clock System();
    static Clock Fixed(const std::tm& moment);

    // "YYYY-MM-DD" or "YYYY-MM-DDTHH:MM" as a local moment with its weekday
    // and day of the year filled in; empty for malformed text or a day the
    // calendar lacks (2025-02-29).
    static std::optional<std::tm> ParseMoment(std::string_view text);

    std::tm LocalNow() const;
    bool IsFixed() const { return _fixed.has_value(); }

    // Differs from run to run: the seed of a window run given none.
    static std::uint64_t SystemSeed();

private:
    explicit Clock(std::optional<std::tm> fixed) : _fixed(fixed) {}

    std::optional<std::tm> _fixed;
};

}  // namespace platform
