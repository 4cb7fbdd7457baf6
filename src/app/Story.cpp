#include "app/Story.h"

#include <cstdio>
#include <ostream>

#include "platform/core/JsonFields.h"

namespace app {
namespace {

std::string Text(const platform::TraceEvent& event, const char* key) {
    const auto it = event.find(key);
    if (it == event.end()) {
        return "";
    }
    return it->is_string() ? it->get<std::string>() : platform::JsonText(*it);
}

std::string SceneName(const std::string& index) {
    if (index == "0") {
        return "The loading scene opens.";
    }
    if (index == "1") {
        return "The game scene opens.";
    }
    if (index == "2") {
        return "The tutorial opens.";
    }
    return "Scene " + index + " opens.";
}

std::string StateLine(const std::string& state) {
    if (state == "Pause") {
        return "The runners wait at the start line.";
    }
    if (state == "Play") {
        return "Go: the race is on.";
    }
    if (state == "GameEnd") {
        return "The level is over.";
    }
    return "The game is now in " + state + ".";
}

std::string NpcLine(const std::string& name, const std::string& what) {
    if (what == "failed") {
        return name + " moved on a red light.";
    }
    if (what == "marked") {
        return name + " runs for it: a marked target.";
    }
    if (what == "finished") {
        return name + " crosses the finish line.";
    }
    if (what == "escaped") {
        return name + " escaped.";
    }
    if (what == "dead") {
        return name + " is shot dead.";
    }
    if (what == "headshot") {
        return name + ": a headshot.";
    }
    return name + ": " + what + ".";
}

}  // namespace

std::string Story::Tell(const platform::TraceEvent& event) {
    const std::string kind = Text(event, "k");
    if (kind == "scene") {
        _marked.clear();  // a new level has runners of the same names
        return SceneName(Text(event, "load"));
    }
    if (kind == "state") {
        return StateLine(Text(event, "state"));
    }
    if (kind == "light") {
        return Text(event, "light") == "Red" ? "Red light: nobody may move." : "Green light: run!";
    }
    if (kind == "text" && Text(event, "widget") == "counterText") {
        const std::string count = Text(event, "text");
        if (count == _lastCount) {
            return "";
        }
        _lastCount = count;
        return "Countdown: " + count;
    }
    if (kind == "ui" && Text(event, "op") == "UpdatePlayerCount" && !_runnersTold) {
        const auto& args = event["args"];
        if (args.is_array() && !args.empty()) {
            _runnersTold = true;
            return platform::JsonText(args[0]) + " runners are in the race.";
        }
    }
    if (kind == "npc") {
        const std::string name = Text(event, "name");
        const std::string what = Text(event, "event");
        if (what == "marked") {
            _marked.insert(name);
        } else if (what == "dead" && _marked.count(name) == 0) {
            return name + " is shot dead, though it did nothing wrong.";
        }
        return NpcLine(name, what);
    }
    if (kind == "prefs") {
        // The counters are set at the start of a level too; only a rise is a shot.
        const std::string key = Text(event, "key");
        const auto value = event.find("value");
        if ((key == "shotsFired" || key == "shotsMiss") && value != event.end() &&
            value->is_number_integer()) {
            const auto count = value->get<std::int64_t>();
            const auto [last, first] = _counters.try_emplace(key, count);
            const bool rose = !first && count > last->second;
            last->second = count;
            if (rose) {
                return key == "shotsFired" ? "The sniper fires (shot " + value->dump() + ")."
                                           : "The shot misses.";
            }
        }
        return "";
    }
    if (kind == "progression") {
        const std::string status = Text(event, "status");
        const std::string level = "Level " + Text(event, "name");
        return status == "complete" ? level + " is won." : status == "fail" ? level + " is lost." : "";
    }
    if (kind == "log" && Text(event, "level") == "error") {
        return "Error: " + Text(event, "text");
    }
    return "";
}

void Story::Hear(const platform::TraceEvent& event) {
    const std::string line = Tell(event);
    if (line.empty()) {
        return;
    }
    const auto time = event.find("t");
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%7.2f s  ",
                  time != event.end() && time->is_number() ? time->get<double>() : 0.0);
    _out << stamp << line << '\n';
}

void LevelCounter::Hear(const platform::TraceEvent& event) {
    const auto kind = event.find("k");
    if (kind == event.end() || *kind != "state") {
        return;
    }
    const bool over = event.value("state", std::string()) == "GameEnd";
    if (over && !_over) {
        ++_ended;
    }
    _over = over;
}

}  // namespace app
