#include "platform/services/LocalAnalyticsService.h"

#include <cmath>
#include <cstdint>

#include "platform/core/Engine.h"
#include "platform/services/EventsFile.h"

namespace platform {

namespace {

// A float 12 would print as 12.0 and 0.1 as 0.10000000149; the record keeps
// what the game meant.
TraceEvent Number(float value) {
    const double exact = static_cast<double>(value);
    if (std::isfinite(exact) && std::floor(exact) == exact && std::abs(exact) < 9.0e15) {
        return static_cast<std::int64_t>(exact);
    }
    return std::round(exact * 1e6) / 1e6;
}

}  // namespace

LocalAnalyticsService::LocalAnalyticsService(Engine& engine, std::shared_ptr<EventsFile> events)
    : _engine(engine), _events(std::move(events)) {}

void LocalAnalyticsService::Initialize() {
    _initialized = true;
    _engine.GetTrace().Emit("analytics", {{"op", "init"}});
}

void LocalAnalyticsService::DesignEvent(const std::string& name) {
    Record("design", {{"name", name}});
}

void LocalAnalyticsService::DesignEvent(const std::string& name, float value) {
    Record("design", {{"name", name}, {"value", Number(value)}});
}

void LocalAnalyticsService::ProgressionEvent(ProgressionStatus status, const std::string& levelName) {
    Record("progression", {{"status", StatusName(status)}, {"name", levelName}});
}

void LocalAnalyticsService::Record(const char* kind, const TraceEvent& fields) {
    if (!_initialized) {
        _engine.GetLog().Warning(std::string("Analytics: ") + kind + " event '" +
                                 fields.value("name", std::string()) + "' before Initialize was dropped");
        return;
    }
    _engine.GetTrace().Emit(kind, fields);
    if (_events) {
        _events->Append(kind, fields);
    }
}

}  // namespace platform
