#include "PrefsFixture.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "platform/prefs/MemoryPrefsStore.h"

namespace progression_test {

PrefsFixture::PrefsFixture() {
    engine.SetPrefs(std::make_unique<platform::MemoryPrefsStore>());
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
    engine.GetTrace().SetCapture(true);
}

Snapshot PrefsFixture::Store() {
    Snapshot snapshot;
    for (const platform::PrefEntry& entry : Prefs().List()) {
        snapshot[entry.key] = entry.value;
    }
    return snapshot;
}

std::map<std::string, Value> PrefsFixture::Changed(const Snapshot& before, const Snapshot& after) {
    std::map<std::string, Value> changed;
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || old->second != value) {
            changed[key] = value;
        }
    }
    for (const auto& [key, value] : before) {
        if (after.count(key) == 0) {
            changed[key] = std::string("<removed>");
        }
    }
    return changed;
}

std::vector<std::string> PrefsFixture::TracedSets() {
    engine.GetTrace().Flush();
    std::vector<std::string> keys;
    for (const std::string& line : engine.GetTrace().Captured()) {
        const auto event = nlohmann::json::parse(line);
        if (event.value("k", "") == "prefs") {
            keys.push_back(event.at("key").get<std::string>());
        }
    }
    return keys;
}

std::vector<std::string> PrefsFixture::InfoLines() {
    std::vector<std::string> lines;
    for (const auto& line : engine.GetLog().Captured()) {
        lines.push_back(line.text);
    }
    return lines;
}

std::string Describe(const Value& value) {
    if (const int* i = std::get_if<int>(&value)) {
        return "int " + std::to_string(*i);
    }
    if (const float* f = std::get_if<float>(&value)) {
        return "float " + std::to_string(*f);
    }
    return "string \"" + std::get<std::string>(value) + "\"";
}

}  // namespace progression_test
