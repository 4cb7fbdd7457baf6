#include "platform/core/Log.h"

#include <algorithm>
#include <iostream>

#include "platform/trace/Trace.h"

namespace platform {

Log::Log(Trace* trace) : _trace(trace), _console(&std::cerr) {}

void Log::Write(LogLevel level, const std::string& text) {
    if (_trace != nullptr && (level != LogLevel::Debug || _traceDebug)) {
        _trace->Emit("log", {{"level", LevelName(level)}, {"text", text}});
    }
    const std::lock_guard lock(_mutex);
    if (_capture) {
        _captured.push_back(Line{level, text});
    }
    if (_console != nullptr && level >= _consoleLevel && level != LogLevel::Off) {
        *_console << "[" << LevelName(level) << "] " << text << '\n';
    }
}

int Log::CountCaptured(const std::string& text) const {
    return static_cast<int>(std::count_if(_captured.begin(), _captured.end(),
                                          [&](const Line& line) { return line.text == text; }));
}

const char* Log::LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug:
            return "debug";
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
        case LogLevel::Off:
            return "off";
    }
    return "info";
}

bool Log::ParseLevel(const std::string& name, LogLevel& level) {
    for (LogLevel candidate :
         {LogLevel::Debug, LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Off}) {
        if (name == LevelName(candidate)) {
            level = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace platform
