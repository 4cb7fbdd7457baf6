#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Decoded sound as 16-bit PCM, interleaved when stereo: half the memory of
// float samples, for rounding noise some 96 dB under full scale, far below
// anything the mix lets through. Clips are shared read-only between the game
// thread and the audio thread, so nothing changes one after it is handed to
// a Mixer.
struct AudioClip {
    // A power of two, so multiples of 1 / kPcmScale (0.5, k / 1024, ...)
    // go in and come out exactly; +1 itself clamps to 32767 / 32768.
    static constexpr float kPcmScale = 32768.0f;

    int sampleRate = 48000;
    int channels = 1;  // 1 or 2
    std::vector<std::int16_t> pcm;

    AudioClip() = default;
    // Float samples in [-1, 1]; louder ones clamp, and anything not finite
    // is silence, so a clip never carries NaN or infinity into a mix.
    AudioClip(int rate, int channelCount, std::span<const float> samples);

    static std::int16_t ToPcm(float sample) {
        if (!std::isfinite(sample)) {
            return 0;
        }
        // Clamped before rounding, so a huge value cannot overflow lround.
        const long rounded = std::lround(std::clamp(sample, -1.0f, 1.0f) * kPcmScale);
        return static_cast<std::int16_t>(std::min(rounded, 32767L));
    }
    static float FromPcm(std::int16_t value) { return static_cast<float>(value) * (1.0f / kPcmScale); }

    // Sample i of the interleaved data, in [-1, 1).
    float Sample(std::size_t i) const { return FromPcm(pcm[i]); }
    std::size_t Frames() const { return channels > 0 ? pcm.size() / static_cast<std::size_t>(channels) : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

}  // namespace platform
