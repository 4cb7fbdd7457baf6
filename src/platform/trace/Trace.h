#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

using TraceEvent = nlohmann::ordered_json;

// The event trace: one JSON object a line, each starting with the frame "f",
// the game time "t" and the kind "k". Lines are buffered during a frame and
// written when the frame ends, so a crash mid-frame loses only that frame.
// The trace is written by platform services (log, prefs, audio, ui, ...);
// game code never formats trace lines itself. Emit may be called from a
// worker thread (a service's completion report); lines are then ordered by
// the moment they were emitted.
class Trace {
public:
    Trace() = default;
    Trace(const Trace&) = delete;
    Trace& operator=(const Trace&) = delete;

    // Where lines go; null turns the trace off (the default).
    void SetSink(std::ostream* sink) { _sink = sink; }
    void SetOwnedSink(std::unique_ptr<std::ostream> sink);
    bool Enabled() const { return _sink != nullptr || _capture || _listener != nullptr; }

    // Hears every event as it is emitted (under the trace's lock, so one at a
    // time and in the trace's order), with or without a sink: what a runner
    // watches for, or retells.
    using Listener = std::function<void(const TraceEvent& event)>;
    void SetListener(Listener listener) { _listener = std::move(listener); }

    // Frame number and game time stamped on the following events.
    void SetClock(std::int64_t frame, double gameTime) {
        const std::lock_guard lock(_mutex);
        _frame = frame;
        _time = gameTime;
    }

    // kind: "scene", "state", "log", ...; fields: the rest of the event.
    void Emit(const std::string& kind, const TraceEvent& fields = TraceEvent::object());

    void Flush();

    // Keeps every line in memory as well (tests read them back).
    void SetCapture(bool on) { _capture = on; }
    const std::vector<std::string>& Captured() const { return _captured; }
    void ClearCaptured() { _captured.clear(); }

private:
    std::mutex _mutex;
    std::ostream* _sink = nullptr;
    std::unique_ptr<std::ostream> _ownedSink;
    std::vector<std::string> _pending;
    std::vector<std::string> _captured;
    bool _capture = false;
    Listener _listener;
    std::int64_t _frame = 0;
    double _time = 0.0;
};

}  // namespace platform
