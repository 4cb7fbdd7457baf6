#include "platform/ui/OperationArgument.h"

#include <charconv>

namespace platform {

// from_chars rather than stoi/stof: no locale, no exceptions, and trailing
// junk ("3x") is refused instead of read as 3.
int OperationArgument::AsInt(int fallback) const {
    int value = 0;
    const char* end = _text.data() + _text.size();
    const auto [ptr, ec] = std::from_chars(_text.data(), end, value);
    return ec == std::errc() && ptr == end && !_text.empty() ? value : fallback;
}

float OperationArgument::AsFloat(float fallback) const {
    float value = 0.0f;
    const char* end = _text.data() + _text.size();
    const auto [ptr, ec] = std::from_chars(_text.data(), end, value);
    return ec == std::errc() && ptr == end && !_text.empty() ? value : fallback;
}

}  // namespace platform
