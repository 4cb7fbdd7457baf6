#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClip.h"

namespace platform {

// Sums the playing voices into interleaved stereo float frames at one
// output rate. The game thread plays and stops voices while the audio
// thread calls Mix; both hold one mutex only briefly, and Mix neither
// allocates nor frees (a finished voice keeps its clip until Play reuses
// the slot on the game thread).
//
// Pitch is a playback speed: 2 plays the clip twice as fast, an octave up
// (read by a fractional position with linear interpolation); its sign is
// ignored, as AudioSource counts a clip's time by the pitch's size. A loop
// wraps its position, so a clip made to loop plays without a seam. Stops and
// volume changes ramp over DeclickSeconds so cutting a sound never clicks.
//
// The sum goes through a limiter: a peak above kCeiling turns the master
// gain down at once and it recovers over about 0.1 s, so a volley of shots
// gets quieter instead of wrapping or clipping hard. A sum below the ceiling
// passes unchanged.
class Mixer : public AudioBackend {
public:
    static constexpr int kChannels = 2;
    // More voices than this steal the oldest one-shot.
    static constexpr int kMaxVoices = 32;
    static constexpr float kCeiling = 0.9f;
    static constexpr float kMaxPitch = 16.0f;

    explicit Mixer(int sampleRate = 48000);

    int SampleRate() const { return _sampleRate; }

    // A clip of another rate is played at its own speed (resampled). Adding
    // a name again replaces it for later plays; voices already playing keep
    // the old one. Empty clips and channel counts other than 1 or 2 are
    // refused (false).
    bool AddClip(const std::string& name, AudioClip clip);
    bool HasClip(const std::string& name) const;

    // 0 for an unknown clip. Volume is clamped to [0, 4] (NaN is 0).
    VoiceId Play(const std::string& clip, float volume, float pitch, bool loop) override;
    void Stop(VoiceId voice) override;
    void SetVolume(VoiceId voice, float volume) override;
    void SetPitch(VoiceId voice, float pitch) override;
    void StopAll() override;

    // Overwrites frames * kChannels floats. Called on the audio thread.
    void Mix(float* out, int frames);

    // A stopped voice that is still fading out no longer counts as playing.
    bool IsPlaying(VoiceId voice) const;
    int PlayingCount() const;

    float DeclickSeconds() const;
    void SetDeclickSeconds(float seconds);
    float MasterVolume() const;
    void SetMasterVolume(float volume) override;

private:
    struct Voice {
        VoiceId id = 0;  // 0: the slot is free
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;  // in the clip's frames
        double step = 1.0;      // clip frames per output frame
        float gain = 0.0f;
        float targetGain = 0.0f;
        bool loop = false;
        bool stopping = false;
    };

    Voice* Find(VoiceId voice);
    const Voice* Find(VoiceId voice) const;
    Voice& FreeSlot();
    double Step(const AudioClip& clip, float pitch) const;
    void MixVoice(Voice& voice, float* out, int frames, float ramp);
    void Limit(float* out, int frames);

    mutable std::mutex _mutex;
    const int _sampleRate;
    std::map<std::string, std::shared_ptr<const AudioClip>> _clips;
    std::array<Voice, kMaxVoices> _voices;
    VoiceId _nextId = 1;
    float _declickSeconds = 0.005f;
    float _masterVolume = 1.0f;
    float _limiterGain = 1.0f;
    float _limiterRelease;  // share of the way back to 1 per frame
};

}  // namespace platform
