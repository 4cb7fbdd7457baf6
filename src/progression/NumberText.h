#pragma once

#include <cstdint>
#include <string>

namespace game {

// The few ways the game turns numbers into text. They are written by hand
// rather than through iostreams or printf so the result never depends on the
// process locale: a trace taken on one machine must match one taken on another.
class NumberText {
public:
    // Plain integer: a minus sign when negative, no separators.
    static std::string Decimal(std::int64_t value);
    // The numeric pattern "0": rounded to a whole number, halves away from
    // zero, no decimal point ("150" for 150.0, "3" for 2.5).
    static std::string Pattern0(float value);
    // The shortest text that reads back as the same float ("50", "25.5",
    // "0.1"); whole numbers carry no decimal point.
    static std::string Shortest(float value);
};

}  // namespace game
