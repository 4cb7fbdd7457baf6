#include "platform/prefs/PrefsStore.h"

namespace platform {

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

}  // namespace platform
