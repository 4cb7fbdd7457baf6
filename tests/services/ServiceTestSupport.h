#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/trace/Trace.h"

namespace services_test {

inline constexpr const char* kSdkKey =
    "zymMlopiWfqUyHRSIf8NFmAUNLnY5Yx0y3RnjDQl2Kvf8THRXfEuzcrJaBnx7IfDH5mMDdwin86TkVYCM7l8GQ";
inline constexpr const char* kInterstitial = "0123456789abcdef";
inline constexpr const char* kRewarded = "fedcba9876543210";

// A valid settings object; `simulation` becomes "adSimulation".
inline nlohmann::json Settings(const nlohmann::json& simulation = nlohmann::json::object()) {
    return {{"format", 1},
            {"ads",
             {{"sdkKey", kSdkKey},
              {"userId", "USER_ID"},
              {"interstitialUnitId", kInterstitial},
              {"rewardedUnitId", kRewarded}}},
            {"adSimulation", simulation}};
}

// The captured trace lines of one kind, without the frame and time stamps,
// as the text they were written as.
inline std::vector<std::string> TraceOf(const platform::Trace& trace, const std::string& kind) {
    std::vector<std::string> lines;
    for (const std::string& line : trace.Captured()) {
        auto event = nlohmann::ordered_json::parse(line);
        if (event["k"] == kind) {
            event.erase("f");
            event.erase("t");
            lines.push_back(event.dump());
        }
    }
    return lines;
}

}  // namespace services_test
