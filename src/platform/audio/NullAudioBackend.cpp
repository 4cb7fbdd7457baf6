#include "platform/audio/NullAudioBackend.h"

namespace platform {

VoiceId NullAudioBackend::Play(const std::string& clip, float volume, float pitch, bool loop) {
    const VoiceId id = _nextId++;
    _voices[id] = Voice{clip, volume, pitch, loop};
    return id;
}

void NullAudioBackend::SetVolume(VoiceId voice, float volume) {
    if (auto it = _voices.find(voice); it != _voices.end()) {
        it->second.volume = volume;
    }
}

void NullAudioBackend::SetPitch(VoiceId voice, float pitch) {
    if (auto it = _voices.find(voice); it != _voices.end()) {
        it->second.pitch = pitch;
    }
}

}  // namespace platform
