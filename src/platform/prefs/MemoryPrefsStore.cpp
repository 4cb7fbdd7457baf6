#include "platform/prefs/MemoryPrefsStore.h"

namespace platform {

namespace {

template <typename T, typename Map>
T Lookup(const Map& values, const std::string& key, const T& fallback) {
    const auto found = values.find(key);
    if (found == values.end()) {
        return fallback;
    }
    const T* value = std::get_if<T>(&found->second);
    return value ? *value : fallback;
}

}  // namespace

bool MemoryPrefsStore::HasKey(const std::string& key) const {
    return _values.contains(key);
}

int MemoryPrefsStore::GetInt(const std::string& key, int fallback) const {
    return Lookup(_values, key, fallback);
}

float MemoryPrefsStore::GetFloat(const std::string& key, float fallback) const {
    return Lookup(_values, key, fallback);
}

std::string MemoryPrefsStore::GetString(const std::string& key, const std::string& fallback) const {
    return Lookup(_values, key, fallback);
}

bool MemoryPrefsStore::DeleteKey(const std::string& key) {
    return _values.erase(key) > 0;
}

std::vector<PrefEntry> MemoryPrefsStore::List() const {
    std::vector<PrefEntry> entries;
    entries.reserve(_values.size());
    for (const auto& [key, value] : _values) {
        entries.push_back({key, value});
    }
    return entries;
}

bool MemoryPrefsStore::Store(const PrefEntry& entry) {
    _values.insert_or_assign(entry.key, entry.value);
    return true;
}

}  // namespace platform
