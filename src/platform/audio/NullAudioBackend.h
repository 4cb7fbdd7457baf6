#pragma once

#include <map>

#include "platform/audio/AudioBackend.h"

namespace platform {

// Plays nothing, but keeps the voices it was asked for, so tests and tools
// can see what would be sounding.
class NullAudioBackend : public AudioBackend {
public:
    struct Voice {
        std::string clip;
        float volume = 1.0f;
        float pitch = 1.0f;
        bool loop = false;
    };

    VoiceId Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(VoiceId voice) override { _voices.erase(voice); }
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void StopAll() override { _voices.clear(); }

    // By id, which is start order.
    const std::map<VoiceId, Voice>& Voices() const { return _voices; }

private:
    std::map<VoiceId, Voice> _voices;
    VoiceId _nextId = 1;
};

}  // namespace platform
