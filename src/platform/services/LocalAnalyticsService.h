#pragma once

#include <memory>

#include "platform/services/AnalyticsService.h"
#include "platform/trace/Trace.h"

namespace platform {

class Engine;
class EventsFile;

// Records events in the trace and the events file, in the same shape:
// {"k":"design","name":"Kill:Normal","value":12} (value only when given;
// whole numbers stay integers) and {"k":"progression","status":"complete",
// "name":"1"}. Initialize is traced as {"k":"analytics","op":"init"}.
class LocalAnalyticsService final : public AnalyticsService {
public:
    // `events` may be null: trace only.
    LocalAnalyticsService(Engine& engine, std::shared_ptr<EventsFile> events);

    void Initialize() override;
    void DesignEvent(const std::string& name) override;
    void DesignEvent(const std::string& name, float value) override;
    void ProgressionEvent(ProgressionStatus status, const std::string& levelName) override;

    bool Initialized() const { return _initialized; }

private:
    void Record(const char* kind, const TraceEvent& fields);

    Engine& _engine;
    std::shared_ptr<EventsFile> _events;
    bool _initialized = false;
};

}  // namespace platform
