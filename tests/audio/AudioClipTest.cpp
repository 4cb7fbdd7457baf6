#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/audio/AudioClip.h"

using platform::AudioClip;

namespace {

TEST(AudioClipTest, FloatSamplesBecome16BitPcmAndReadBack) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    struct Case {
        float in;
        std::int16_t pcm;
        float out;
    };
    const Case cases[] = {
        // Multiples of 1 / 32768 go through exactly.
        {0.0f, 0, 0.0f},
        {0.5f, 16384, 0.5f},
        {-0.25f, -8192, -0.25f},
        {3.0f / 1024.0f, 96, 3.0f / 1024.0f},
        {-1.0f, -32768, -1.0f},
        {1.0f / 32768.0f, 1, 1.0f / 32768.0f},
        // Anything else goes to the nearest step, halves away from zero.
        {0.1f, 3277, 3277.0f / 32768.0f},
        {0.5f / 32768.0f, 1, 1.0f / 32768.0f},
        {-0.5f / 32768.0f, -1, -1.0f / 32768.0f},
        // Out of range clamps to the ends; +1 itself is one step short.
        {1.0f, 32767, 32767.0f / 32768.0f},
        {1.5f, 32767, 32767.0f / 32768.0f},
        {-7.0f, -32768, -1.0f},
        {std::numeric_limits<float>::max(), 32767, 32767.0f / 32768.0f},
        {std::numeric_limits<float>::lowest(), -32768, -1.0f},
        // Never NaN or infinity in a clip.
        {std::numeric_limits<float>::quiet_NaN(), 0, 0.0f},
        {kInf, 0, 0.0f},
        {-kInf, 0, 0.0f},
    };
    std::vector<float> in;
    for (const Case& c : cases) {
        in.push_back(c.in);
    }
    const AudioClip clip(22050, 1, in);
    EXPECT_EQ(clip.sampleRate, 22050);
    ASSERT_EQ(clip.Frames(), in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        SCOPED_TRACE(in[i]);
        EXPECT_EQ(clip.pcm[i], cases[i].pcm);
        EXPECT_EQ(clip.Sample(i), cases[i].out);
    }
}

}  // namespace
