#include "platform/services/LocalAttributionService.h"

#include "platform/services/EventsFile.h"
#include "platform/trace/Trace.h"

namespace platform {

LocalAttributionService::LocalAttributionService(Trace& trace, std::shared_ptr<EventsFile> events)
    : _trace(trace), _events(std::move(events)) {}

void LocalAttributionService::SendEvent(const std::string& name,
                                        const std::map<std::string, std::string>& params) {
    TraceEvent values = TraceEvent::object();
    for (const auto& [key, value] : params) {
        values[key] = value;
    }
    const TraceEvent fields{{"name", name}, {"params", values}};
    _trace.Emit("attribution", fields);
    if (_events) {
        _events->Append("attribution", fields);
    }
}

}  // namespace platform
