#pragma once

#include <string>

namespace platform {

enum class ProgressionStatus { Start, Complete, Fail };

// Game analytics: design events (a name such as "Kill:Normal", optionally
// with a number) and level progression.
class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;

    // Events sent before this are dropped, as the real SDK drops them.
    virtual void Initialize() = 0;
    virtual void DesignEvent(const std::string& name) = 0;
    virtual void DesignEvent(const std::string& name, float value) = 0;
    // levelName: the level as the player counts it, "1" for the first.
    virtual void ProgressionEvent(ProgressionStatus status, const std::string& levelName) = 0;

    // "start", "complete", "fail".
    static const char* StatusName(ProgressionStatus status);
};

}  // namespace platform
