#include "platform/audio/AudioClip.h"

namespace platform {

AudioClip::AudioClip(int rate, int channelCount, std::span<const float> samples)
    : sampleRate(rate), channels(channelCount) {
    pcm.reserve(samples.size());
    for (float s : samples) {
        pcm.push_back(ToPcm(s));
    }
}

}  // namespace platform
