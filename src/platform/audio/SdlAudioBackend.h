#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioBackend.h"

namespace platform {

class Log;
class Mixer;
class SoundBank;

// Sound through SDL's default output device: float32 stereo, mixed by a
// Mixer in SDL's audio callback. Without a device (no sound card, no audio
// driver) it plays nothing and Play returns 0, exactly like the null
// backend, and Failure() says why, so the game goes on silent.
//
// It initialises SDL's audio subsystem itself (SDL counts the users of each
// subsystem, so this does not disturb a window's video) and closes the
// device before the mixer goes, so the callback never outlives it.
class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kDefaultRate = 48000;
    static constexpr int kDefaultBufferFrames = 512;  // about 11 ms at 48 kHz

    explicit SdlAudioBackend(int sampleRate = kDefaultRate, int bufferFrames = kDefaultBufferFrames);
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    // The device, the bank's clips rendered at its rate, and one log line:
    // a warning "Audio: no sound device (<reason>); the game goes on silent"
    // when there is no device, else an info line naming the driver. Without
    // a device nothing is rendered.
    static std::unique_ptr<SdlAudioBackend> Create(Log& log, const SoundBank& bank,
                                                   int sampleRate = kDefaultRate);

    bool IsOpen() const { return _device != 0; }
    // Empty when open.
    const std::string& Failure() const { return _failure; }
    const std::string& Driver() const { return _driver; }
    // Null when silent.
    Mixer* GetMixer() { return IsOpen() ? _mixer.get() : nullptr; }
    int SampleRate() const;

    // Renders every clip of the bank at the device's rate (nothing when silent).
    void LoadClips(const SoundBank& bank);

    VoiceId Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void StopAll() override;
    void SetMasterVolume(float volume) override;
    void SetPaused(bool paused) override;

private:
    std::unique_ptr<Mixer> _mixer;
    std::uint32_t _device = 0;  // SDL_AudioDeviceID; 0 when silent
    bool _subsystem = false;
    std::string _failure;
    std::string _driver;
};

}  // namespace platform
