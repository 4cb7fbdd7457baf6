#pragma once

#include <string>

namespace platform {

// What the mediation reports about the ad behind an event.
struct AdInfo {
    std::string adUnitId;
    std::string format;       // "INTER" or "REWARDED"
    std::string networkName;  // the network that served it
    double revenue = 0.0;     // in US dollars; 0 until the impression is paid
};

}  // namespace platform
