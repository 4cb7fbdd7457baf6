#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <map>
#include <set>
#include <string>

#include "platform/trace/Trace.h"

namespace app {

// `sim --story`: the run told in plain lines, one for each event a watcher
// would notice (the countdown, the lights, who moved on red, the shots, who
// fell or got away, the outcome), read from the same events as the trace.
class Story {
public:
    explicit Story(std::ostream& out) : _out(out) {}

    // One trace event; writes its line, if it has one.
    void Hear(const platform::TraceEvent& event);

    // The line an event is told by, or "" for one that is not told.
    std::string Tell(const platform::TraceEvent& event);

private:
    std::ostream& _out;
    std::string _lastCount;
    std::map<std::string, std::int64_t> _counters;  // shots fired and missed, as last set
    std::set<std::string> _marked;                  // runners marked so far: fair targets
    bool _runnersTold = false;
};

// Counts the levels that have ended: each move into the GameEnd state the
// level announces (a level is over once, however it ended).
class LevelCounter {
public:
    void Hear(const platform::TraceEvent& event);
    int Ended() const { return _ended.load(); }

private:
    bool _over = false;
    std::atomic<int> _ended{0};  // read by the runner; heard where the trace is written
};

}  // namespace app
