#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/AudioBackend.h"
#include "platform/core/Component.h"

namespace platform {

class AudioSystem;

// A sound emitter. Play starts `clip` from the beginning (again, when it is
// already playing); a clip that does not loop stops counting as playing once
// its length (AudioClipLibrary, 1 s unless listed) divided by the pitch has
// gone by in unscaled time, as sound keeps playing through slow motion and
// pauses. The count starts in the frame after Play and runs before ordinary
// Updates, so every behaviour sees the same answer within a frame.
//
// With playOnAwake (off unless the data turns it on) the source plays each
// time it is enabled, the first time included. Hiding or disabling it stops
// it. A disabled or hidden source refuses to Play (with a warning).
//
// Trace: {"k":"sound","op":"play"|"stop"|"volume","name":<object name>}, the
// object's name rather than the clip's because the object says what the
// sound is for ("Light", "Shot") while one clip may serve several sources;
// "volume" adds "volume". A stop is traced only when it ends a playing sound.
class AudioSource : public Component {
public:
    FREEZESHOT_COMPONENT(AudioSource)

    void DescribeFields(FieldVisitor& fields) override;
    int ExecutionOrder() const override { return -10000; }
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void Play();
    void Stop();
    bool IsPlaying() const { return _playing; }

    const std::string& Clip() const { return clip; }
    void SetClip(std::string name) { clip = std::move(name); }
    float Volume() const { return _volume; }
    // Clamped to [0, 1]; traced on every call.
    void SetVolume(float volume);
    float Pitch() const { return _pitch; }
    void SetPitch(float pitch);
    bool Loop() const { return loop; }
    void SetLoop(bool value) { loop = value; }

    std::string clip;
    bool loop = false;
    bool playOnAwake = false;

private:
    friend class AudioSystem;

    AudioSystem* System() const;
    // Stops without a trace event (StopAll writes one for everything).
    void Halt();
    void TraceOp(const char* op);

    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _playing = false;
    double _remaining = 0.0;  // unscaled seconds; not used while looping
    std::int64_t _playFrame = 0;
    VoiceId _voice = 0;
};

}  // namespace platform
