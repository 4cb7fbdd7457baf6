#include "platform/trace/Trace.h"

#include <cmath>

namespace platform {

void Trace::SetOwnedSink(std::unique_ptr<std::ostream> sink) {
    _ownedSink = std::move(sink);
    _sink = _ownedSink.get();
}

void Trace::Emit(const std::string& kind, const TraceEvent& fields) {
    if (!Enabled()) {
        return;
    }
    const std::lock_guard lock(_mutex);
    TraceEvent event;
    event["f"] = _frame;
    // Microseconds are plenty and keep the lines short; the rounding is the
    // same on every machine, so traces still compare byte for byte.
    event["t"] = std::round(_time * 1e6) / 1e6;
    event["k"] = kind;
    for (const auto& [key, value] : fields.items()) {
        event[key] = value;
    }
    if (_listener) {
        _listener(event);
    }
    if (!_capture && _sink == nullptr) {
        return;
    }
    std::string line = event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    if (_capture) {
        _captured.push_back(line);
    }
    if (_sink != nullptr) {
        _pending.push_back(std::move(line));
    }
}

void Trace::Flush() {
    const std::lock_guard lock(_mutex);
    if (_sink == nullptr) {
        _pending.clear();
        return;
    }
    for (const auto& line : _pending) {
        *_sink << line << '\n';
    }
    _pending.clear();
    _sink->flush();
}

}  // namespace platform
