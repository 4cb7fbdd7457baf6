#include "platform/audio/AudioClipLibrary.h"

#include "platform/core/JsonFields.h"

namespace platform {

void AudioClipLibrary::SetLength(const std::string& clip, float seconds) {
    if (seconds > 0.0f) {
        _lengths[clip] = seconds;
    }
}

float AudioClipLibrary::Length(const std::string& clip) const {
    auto it = _lengths.find(clip);
    return it != _lengths.end() ? it->second : kDefaultLength;
}

void AudioClipLibrary::Load(const nlohmann::json& lengths, const std::string& fileName) {
    if (!lengths.is_object()) {
        throw DataError(fileName, "", "expected an object of clip lengths in seconds");
    }
    // Checked in full before anything is kept, so a bad file changes nothing.
    for (const auto& [clip, seconds] : lengths.items()) {
        if (!seconds.is_number() || seconds.get<double>() <= 0.0) {
            throw DataError(fileName, "/" + clip, "expected a length in seconds above zero");
        }
    }
    for (const auto& [clip, seconds] : lengths.items()) {
        _lengths[clip] = seconds.get<float>();
    }
}

}  // namespace platform
