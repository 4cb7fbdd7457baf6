#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/prefs/PrefsStore.h"

namespace platform {

// Keeps everything in memory and forgets it on destruction. For tests, and for
// a session whose prefs file could not be opened at all.
class MemoryPrefsStore final : public PrefsStore {
public:
    bool HasKey(const std::string& key) const override;
    int GetInt(const std::string& key, int fallback = 0) const override;
    float GetFloat(const std::string& key, float fallback = 0.0f) const override;
    std::string GetString(const std::string& key, const std::string& fallback = {}) const override;
    bool DeleteKey(const std::string& key) override;
    std::vector<PrefEntry> List() const override;

protected:
    bool Store(const PrefEntry& entry) override;

private:
    // std::map keeps List() in key order with no sorting step.
    std::map<std::string, decltype(PrefEntry::value)> _values;
};

}  // namespace platform
