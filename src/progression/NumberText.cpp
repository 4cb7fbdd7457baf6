#include "progression/NumberText.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace game {

std::string NumberText::Decimal(std::int64_t value) {
    return std::to_string(value);
}

std::string NumberText::Pattern0(float value) {
    if (!std::isfinite(value)) {
        return Shortest(value);
    }
    const double rounded = std::round(static_cast<double>(value));
    if (rounded == 0.0) {
        return "0";  // never "-0" for a small negative value
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded, std::chars_format::fixed, 0);
    return std::string(buffer, result.ptr);
}

std::string NumberText::Shortest(float value) {
    if (std::isnan(value)) {
        return "NaN";
    }
    if (std::isinf(value)) {
        return value > 0 ? "Infinity" : "-Infinity";
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace game
