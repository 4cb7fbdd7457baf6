#pragma once

#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace platform {

class Trace;

enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2, Off = 3 };

// The debug and error log. Every line from Info up goes into the trace
// whatever the level; Debug lines (what changes every frame) only when asked
// for, so a trace pins what happened rather than the frame-by-frame detail.
// Lines at or above the console level are also written to the console
// stream (standard error by default). Tests capture lines to check them. Write is
// safe from a worker thread (a service's completion report).
class Log {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };

    explicit Log(Trace* trace = nullptr);

    void Debug(const std::string& text) { Write(LogLevel::Debug, text); }
    void Info(const std::string& text) { Write(LogLevel::Info, text); }
    void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
    void Error(const std::string& text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, const std::string& text);

    void SetConsoleLevel(LogLevel level) { _consoleLevel = level; }
    void SetConsole(std::ostream* console) { _console = console; }
    void SetTrace(Trace* trace) { _trace = trace; }
    // Whether Debug lines reach the trace (off unless asked for).
    void SetTraceDebug(bool on) { _traceDebug = on; }

    void SetCapture(bool on) { _capture = on; }
    const std::vector<Line>& Captured() const { return _captured; }
    // How many captured lines have exactly this text.
    int CountCaptured(const std::string& text) const;
    void ClearCaptured() { _captured.clear(); }

    static const char* LevelName(LogLevel level);
    // "debug", "info", "warning", "error", "off"; false for anything else.
    static bool ParseLevel(const std::string& name, LogLevel& level);

private:
    std::mutex _mutex;
    Trace* _trace;
    std::ostream* _console;
    LogLevel _consoleLevel = LogLevel::Warning;
    bool _capture = false;
    bool _traceDebug = false;
    std::vector<Line> _captured;
};

}  // namespace platform
