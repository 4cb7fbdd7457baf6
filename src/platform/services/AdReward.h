#pragma once

#include <string>

namespace platform {

// What a watched rewarded ad grants.
struct AdReward {
    std::string label;
    int amount = 0;
};

}  // namespace platform
