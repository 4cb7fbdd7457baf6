#include "platform/audio/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace platform {
namespace {

float ClampVolume(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 4.0f);
}

float MoveTowards(float value, float target, float maxStep) {
    if (value < target) {
        return std::min(value + maxStep, target);
    }
    return std::max(value - maxStep, target);
}

}  // namespace

Mixer::Mixer(int sampleRate)
    : _sampleRate(std::max(sampleRate, 1)),
      _limiterRelease(static_cast<float>(1.0 - std::exp(-1.0 / (0.1 * _sampleRate)))) {}

bool Mixer::AddClip(const std::string& name, AudioClip clip) {
    if ((clip.channels != 1 && clip.channels != 2) || clip.sampleRate <= 0 || clip.Frames() == 0) {
        return false;
    }
    auto shared = std::make_shared<const AudioClip>(std::move(clip));
    std::lock_guard lock(_mutex);
    _clips[name] = std::move(shared);
    return true;
}

bool Mixer::HasClip(const std::string& name) const {
    std::lock_guard lock(_mutex);
    return _clips.count(name) != 0;
}

double Mixer::Step(const AudioClip& clip, float pitch) const {
    const float speed = std::isfinite(pitch) ? std::min(std::abs(pitch), kMaxPitch) : 0.0f;
    return static_cast<double>(speed) * clip.sampleRate / _sampleRate;
}

Mixer::Voice* Mixer::Find(VoiceId voice) {
    if (voice == 0) {
        return nullptr;
    }
    for (Voice& v : _voices) {
        if (v.id == voice) {
            return &v;
        }
    }
    return nullptr;
}

const Mixer::Voice* Mixer::Find(VoiceId voice) const {
    return const_cast<Mixer*>(this)->Find(voice);
}

Mixer::Voice& Mixer::FreeSlot() {
    Voice* best = nullptr;
    // Rank: a free slot, then one fading out, then the oldest one-shot, then
    // the oldest loop (ids grow with start order).
    auto rank = [](const Voice& v) { return v.id == 0 ? 0 : v.stopping ? 1 : !v.loop ? 2 : 3; };
    for (Voice& v : _voices) {
        if (best == nullptr || rank(v) < rank(*best) || (rank(v) == rank(*best) && v.id < best->id)) {
            best = &v;
        }
    }
    return *best;
}

VoiceId Mixer::Play(const std::string& clip, float volume, float pitch, bool loop) {
    std::lock_guard lock(_mutex);
    auto it = _clips.find(clip);
    if (it == _clips.end()) {
        return 0;
    }
    Voice& v = FreeSlot();
    // Replacing the clip here, on the game thread, is where an old clip's
    // last reference may go; the audio thread never frees one.
    v.clip = it->second;
    v.id = _nextId++;
    v.position = 0.0;
    v.step = Step(*v.clip, pitch);
    // No fade in: a shot's attack is part of its clip.
    v.gain = v.targetGain = ClampVolume(volume);
    v.loop = loop;
    v.stopping = false;
    return v.id;
}

void Mixer::Stop(VoiceId voice) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(voice)) {
        if (_declickSeconds <= 0.0f) {
            v->id = 0;
            return;
        }
        v->stopping = true;
        v->targetGain = 0.0f;
    }
}

void Mixer::SetVolume(VoiceId voice, float volume) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(voice); v != nullptr && !v->stopping) {
        v->targetGain = ClampVolume(volume);
        if (_declickSeconds <= 0.0f) {
            v->gain = v->targetGain;
        }
    }
}

void Mixer::SetPitch(VoiceId voice, float pitch) {
    std::lock_guard lock(_mutex);
    if (Voice* v = Find(voice)) {
        v->step = Step(*v->clip, pitch);
    }
}

void Mixer::StopAll() {
    std::lock_guard lock(_mutex);
    for (Voice& v : _voices) {
        if (v.id == 0) {
            continue;
        }
        if (_declickSeconds <= 0.0f) {
            v.id = 0;
        } else {
            v.stopping = true;
            v.targetGain = 0.0f;
        }
    }
}

bool Mixer::IsPlaying(VoiceId voice) const {
    std::lock_guard lock(_mutex);
    const Voice* v = Find(voice);
    return v != nullptr && !v->stopping;
}

int Mixer::PlayingCount() const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_voices.begin(), _voices.end(),
                                          [](const Voice& v) { return v.id != 0 && !v.stopping; }));
}

float Mixer::DeclickSeconds() const {
    std::lock_guard lock(_mutex);
    return _declickSeconds;
}

void Mixer::SetDeclickSeconds(float seconds) {
    std::lock_guard lock(_mutex);
    _declickSeconds = std::isfinite(seconds) ? std::clamp(seconds, 0.0f, 0.5f) : 0.0f;
}

float Mixer::MasterVolume() const {
    std::lock_guard lock(_mutex);
    return _masterVolume;
}

void Mixer::SetMasterVolume(float volume) {
    std::lock_guard lock(_mutex);
    _masterVolume = ClampVolume(volume);
}

void Mixer::Mix(float* out, int frames) {
    if (out == nullptr || frames <= 0) {
        return;
    }
    std::fill(out, out + static_cast<std::size_t>(frames) * kChannels, 0.0f);
    std::lock_guard lock(_mutex);
    // A full-scale change takes DeclickSeconds.
    const float ramp =
        _declickSeconds > 0.0f ? 1.0f / (_declickSeconds * static_cast<float>(_sampleRate)) : 4.0f;
    for (Voice& v : _voices) {
        if (v.id != 0) {
            MixVoice(v, out, frames, ramp);
        }
    }
    Limit(out, frames);
}

void Mixer::MixVoice(Voice& v, float* out, int frames, float ramp) {
    const AudioClip& clip = *v.clip;
    const std::size_t length = clip.Frames();
    const double end = static_cast<double>(length);
    const std::int16_t* samples = clip.pcm.data();
    const bool stereo = clip.channels == 2;
    // Held in locals for the buffer: the stores to `out` would otherwise make
    // the compiler reload the voice's gain every frame.
    double position = v.position;
    float gain = v.gain;
    for (int f = 0; f < frames; ++f) {
        if (gain != v.targetGain) {
            gain = MoveTowards(gain, v.targetGain, ramp);
        }
        if (v.stopping && gain <= 0.0f) {
            v.id = 0;
            return;
        }
        const auto i = static_cast<std::size_t>(position);
        const float frac = static_cast<float>(position - static_cast<double>(i));
        // The frame after the last is the first again for a loop, silence
        // for a one-shot.
        const std::size_t j = i + 1 < length ? i + 1 : 0;
        const bool hasNext = i + 1 < length || v.loop;
        // Interpolated in PCM steps; the scale back to [-1, 1] rides on the
        // gain, one multiply a frame instead of one a sample, and the same
        // result since the scale is a power of two.
        const float scaled = gain * (1.0f / AudioClip::kPcmScale);
        float left, right;
        if (stereo) {
            const float a0 = samples[2 * i], a1 = samples[2 * i + 1];
            const float b0 = hasNext ? samples[2 * j] : 0, b1 = hasNext ? samples[2 * j + 1] : 0;
            left = a0 + (b0 - a0) * frac;
            right = a1 + (b1 - a1) * frac;
        } else {
            const float a = samples[i], b = hasNext ? samples[j] : 0;
            left = right = a + (b - a) * frac;
        }
        out[2 * f] += left * scaled;
        out[2 * f + 1] += right * scaled;
        position += v.step;
        if (position >= end) {
            if (!v.loop) {
                v.id = 0;
                return;
            }
            position = std::fmod(position, end);
        }
    }
    v.position = position;
    v.gain = gain;
}

void Mixer::Limit(float* out, int frames) {
    for (int f = 0; f < frames; ++f) {
        float left = out[2 * f] * _masterVolume;
        float right = out[2 * f + 1] * _masterVolume;
        const float peak = std::max(std::abs(left), std::abs(right));
        if (!(peak < 1e6f)) {
            // Never hand the device garbage, whatever a clip holds.
            out[2 * f] = out[2 * f + 1] = 0.0f;
            continue;
        }
        _limiterGain += (1.0f - _limiterGain) * _limiterRelease;
        if (peak * _limiterGain > kCeiling) {
            _limiterGain = kCeiling / peak;
        }
        out[2 * f] = left * _limiterGain;
        out[2 * f + 1] = right * _limiterGain;
    }
}

}  // namespace platform
