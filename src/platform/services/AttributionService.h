#pragma once

#include <map>
#include <string>

namespace platform {

// Install attribution: named in-app events ("af_level") with string parameters.
class AttributionService {
public:
    virtual ~AttributionService() = default;
    virtual void SendEvent(const std::string& name, const std::map<std::string, std::string>& params) = 0;
};

}  // namespace platform
