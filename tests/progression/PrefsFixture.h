#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/prefs/PrefsStore.h"

namespace progression_test {

using Value = std::variant<int, float, std::string>;
using Snapshot = std::map<std::string, Value>;

// An engine over a fresh in-memory store, with the log and the trace
// captured, and helpers to read the store back whole.
class PrefsFixture : public ::testing::Test {
protected:
    PrefsFixture();

    platform::PrefsStore& Prefs() { return engine.GetPrefs(); }
    Snapshot Store();
    // Keys whose value (or type) differs between two snapshots, or that only
    // one of them has.
    static std::map<std::string, Value> Changed(const Snapshot& before, const Snapshot& after);
    // The keys of the "prefs" trace events so far, in the order they were set.
    std::vector<std::string> TracedSets();
    std::vector<std::string> InfoLines();

    platform::Engine engine;
};

std::string Describe(const Value& value);

}  // namespace progression_test
