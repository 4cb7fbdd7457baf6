#include "platform/audio/AudioSource.h"

#include <cmath>
#include <limits>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"

namespace platform {
namespace {

float ClampVolume(float volume) {
    return std::isnan(volume) ? 0.0f : Clamp01(volume);
}

}  // namespace

void AudioSource::DescribeFields(FieldVisitor& fields) {
    fields.Field("clip", clip);
    fields.Field("volume", _volume);
    fields.Field("pitch", _pitch);
    fields.Field("loop", loop);
    fields.Field("playOnAwake", playOnAwake);
}

void AudioSource::Awake() {
    _volume = ClampVolume(_volume);
}

void AudioSource::OnEnable() {
    if (playOnAwake) {
        Play();
    }
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::Update() {
    if (!_playing || loop || _playFrame == GetTime().FrameCount()) {
        return;
    }
    _remaining -= GetTime().UnscaledDeltaTime();
    if (_remaining <= 0.0) {
        // Ran out by itself: nothing to trace, but the backend's voice is done.
        Halt();
    }
}

AudioSystem* AudioSource::System() const {
    return GetEngine().GetSystem<AudioSystem>();
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled() || DestroyPending()) {
        GetLog().Warning("AudioSource '" + Name() + "' cannot play while disabled or hidden");
        return;
    }
    if (clip.empty()) {
        GetLog().Warning("AudioSource '" + Name() + "' has no clip to play");
        return;
    }
    AudioSystem* system = System();
    if (system != nullptr && _voice != 0) {
        system->Backend().Stop(_voice);
    }
    const float length = system != nullptr ? system->Clips().Length(clip) : AudioClipLibrary::kDefaultLength;
    const float speed = std::abs(_pitch);
    _remaining = speed > 0.0f ? static_cast<double>(length) / speed : std::numeric_limits<double>::infinity();
    _voice = system != nullptr ? system->Backend().Play(clip, _volume, _pitch, loop) : 0;
    _playing = true;
    _playFrame = GetTime().FrameCount();
    TraceOp("play");
}

void AudioSource::Stop() {
    if (!_playing) {
        return;
    }
    Halt();
    TraceOp("stop");
}

void AudioSource::Halt() {
    if (_voice != 0) {
        if (AudioSystem* system = System()) {
            system->Backend().Stop(_voice);
        }
        _voice = 0;
    }
    _playing = false;
}

void AudioSource::SetVolume(float volume) {
    _volume = ClampVolume(volume);
    if (_voice != 0) {
        if (AudioSystem* system = System()) {
            system->Backend().SetVolume(_voice, _volume);
        }
    }
    if (GetTrace().Enabled()) {
        // Rounded as the trace rounds its clock, so 0.3 reads 0.3, not the
        // float's 0.30000001192092896.
        TraceEvent event{{"op", "volume"}, {"name", Name()}};
        event["volume"] = std::round(static_cast<double>(_volume) * 1e6) / 1e6;
        GetTrace().Emit("sound", event);
    }
}

void AudioSource::SetPitch(float pitch) {
    _pitch = pitch;
    if (_voice != 0) {
        if (AudioSystem* system = System()) {
            system->Backend().SetPitch(_voice, _pitch);
        }
    }
}

void AudioSource::TraceOp(const char* op) {
    GetTrace().Emit("sound", TraceEvent{{"op", op}, {"name", Name()}});
}

}  // namespace platform
