#pragma once

#include <string>

namespace platform {

// The optional argument a button binding hands to an operation. Data gives
// it as text; the operation reads it as the type it wants, so "3" serves an
// int, a float or a string operation alike.
class OperationArgument {
public:
    OperationArgument() = default;
    explicit OperationArgument(std::string text) : _text(std::move(text)) {}

    bool Empty() const { return _text.empty(); }
    const std::string& Text() const { return _text; }
    // `fallback` when the text is empty or not wholly a number of that type.
    int AsInt(int fallback = 0) const;
    float AsFloat(float fallback = 0.0f) const;

private:
    std::string _text;
};

}  // namespace platform
