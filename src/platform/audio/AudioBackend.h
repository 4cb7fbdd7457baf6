#pragma once

#include <cstdint>
#include <string>

namespace platform {

// A playing sound, as the backend knows it; 0 is none.
using VoiceId = std::uint64_t;

// What actually makes sound. The engine picks one at start-up and hands it
// to the AudioSystem: the null backend when headless, a device backend in a
// window. Sources keep their own state (playing or not, how long is left),
// so a backend only starts and stops voices and need report nothing back.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // 0 when the clip cannot be played (unknown, no device); the source
    // still counts as playing, so the game runs the same without sound.
    virtual VoiceId Play(const std::string& clip, float volume, float pitch, bool loop) = 0;
    // Unknown or finished voices are ignored.
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetVolume(VoiceId voice, float volume) = 0;
    virtual void SetPitch(VoiceId voice, float pitch) = 0;
    virtual void StopAll() = 0;
    // The player's volume over every voice, 0 to 1.
    virtual void SetMasterVolume(float volume) { (void)volume; }
    // Holds every voice where it is (the game is paused), or lets them go on.
    virtual void SetPaused(bool paused) { (void)paused; }
};

}  // namespace platform
