#include "platform/services/EventsFile.h"

#include <cmath>
#include <system_error>

#include "platform/core/Engine.h"

namespace platform {

EventsFile::EventsFile(Engine& engine, std::optional<std::filesystem::path> folder)
    : _engine(engine), _folder(std::move(folder)) {}

std::optional<std::filesystem::path> EventsFile::Path() const {
    if (!_folder) {
        return std::nullopt;
    }
    return *_folder / kFileName;
}

void EventsFile::Append(const std::string& kind, const TraceEvent& fields) {
    if (!_folder || _failed) {
        return;
    }
    if (!_out.is_open()) {
        std::error_code ec;
        std::filesystem::create_directories(*_folder, ec);
        _out.open(*Path(), std::ios::app | std::ios::binary);
        if (!_out) {
            _failed = true;
            _engine.GetLog().Warning("Events are not recorded: cannot open " + Path()->string());
            return;
        }
    }
    const Time& time = _engine.GetTime();
    TraceEvent line{{"f", time.FrameCount()}, {"t", std::round(time.GameTime() * 1e6) / 1e6}, {"k", kind}};
    for (const auto& [key, value] : fields.items()) {
        line[key] = value;
    }
    // Flushed per line: the events are few, and a crash must not lose them.
    _out << line.dump(-1, ' ', false, TraceEvent::error_handler_t::replace) << '\n' << std::flush;
    if (!_out) {
        _failed = true;
        _engine.GetLog().Warning("Events are not recorded: cannot write " + Path()->string());
    }
}

}  // namespace platform
