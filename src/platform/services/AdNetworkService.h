#pragma once

namespace platform {

// The ad network underneath the mediation; the game only brings it up.
class AdNetworkService {
public:
    virtual ~AdNetworkService() = default;
    virtual void Initialize() = 0;
};

}  // namespace platform
