#pragma once

#include <memory>

#include "platform/services/AttributionService.h"

namespace platform {

class EventsFile;
class Trace;

// Records {"k":"attribution","name":...,"params":{...}} (parameters in key
// order) in the trace and the events file.
class LocalAttributionService final : public AttributionService {
public:
    // `events` may be null: trace only.
    LocalAttributionService(Trace& trace, std::shared_ptr<EventsFile> events);
    void SendEvent(const std::string& name, const std::map<std::string, std::string>& params) override;

private:
    Trace& _trace;
    std::shared_ptr<EventsFile> _events;
};

}  // namespace platform
