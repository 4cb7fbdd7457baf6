#include "platform/prefs/PrefsStore.h"

#include <limits>

namespace platform {

namespace {

int SaturatingIncrement(int value) {
    return value == std::numeric_limits<int>::max() ? value : value + 1;
}

}  // namespace

const char* PrefTypeName(PrefType type) {
    switch (type) {
        case PrefType::Int:
            return "int";
        case PrefType::Float:
            return "float";
        case PrefType::String:
            return "string";
    }
    return "unknown";
}

void PrefsStore::Set(const PrefEntry& entry) {
    if (Store(entry) && _observer) {
        _observer(entry);
    }
}

void PrefsStore::IncrementInt(const std::string& key) {
    if (const std::optional<int> value = StoreIncrement(key); value && _observer) {
        _observer({key, *value});
    }
}

std::optional<int> PrefsStore::StoreIncrement(const std::string& key) {
    const int value = SaturatingIncrement(GetInt(key));
    return Store({key, value}) ? std::optional<int>(value) : std::nullopt;
}

void PrefsStore::NoteSaveProblem(const std::string& why) {
    if (_saveProblem.empty()) {
        _saveProblem = why;
    }
}

}  // namespace platform
