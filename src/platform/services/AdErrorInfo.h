#pragma once

#include <string>

namespace platform {

// Why a load or a show failed. The codes follow the usual mediation ones, so
// game code written against them keeps meaning the same thing.
struct AdErrorInfo {
    static constexpr int kUnknown = -1;
    static constexpr int kNoFill = 204;
    static constexpr int kNotInitialized = -5601;
    static constexpr int kNotReady = -24;

    int code = kUnknown;
    std::string message;
};

}  // namespace platform
