#pragma once

#include <cstddef>
#include <vector>

namespace platform {

// Decoded sound: float samples in [-1, 1], interleaved when stereo. Clips
// are shared read-only between the game thread and the audio thread, so
// nothing changes one after it is handed to a Mixer.
struct AudioClip {
    int sampleRate = 48000;
    int channels = 1;  // 1 or 2
    std::vector<float> samples;

    std::size_t Frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
};

}  // namespace platform
