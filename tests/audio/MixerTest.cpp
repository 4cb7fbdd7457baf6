#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Mixer.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

// A low rate keeps frame counts readable: 1000 frames are one second.
constexpr int kRate = 1000;

// Sample i is i / 1024, so every output sample tells where the voice read
// (and 16 bits hold each step exactly).
AudioClip Ramp(std::size_t frames, int rate = kRate) {
    std::vector<float> samples;
    for (std::size_t i = 0; i < frames; ++i) {
        samples.push_back(static_cast<float>(i) / 1024.0f);
    }
    return AudioClip(rate, 1, samples);
}

AudioClip Constant(std::size_t frames, float value) {
    return AudioClip(kRate, 1, std::vector<float>(frames, value));
}

class MixerTest : public ::testing::Test {
protected:
    MixerTest() : mixer(kRate) {
        mixer.SetDeclickSeconds(0.0f);
        mixer.AddClip("ramp", Ramp(100));
    }
    // Left channel only unless asked.
    std::vector<float> Mix(int frames, int channel = 0) {
        std::vector<float> out(static_cast<std::size_t>(frames) * Mixer::kChannels, -7.0f);
        mixer.Mix(out.data(), frames);
        std::vector<float> side;
        for (int f = 0; f < frames; ++f) {
            side.push_back(out[static_cast<std::size_t>(f) * Mixer::kChannels + channel]);
        }
        return side;
    }

    Mixer mixer;
};

TEST_F(MixerTest, AOneShotPlaysOnceAtItsVolumeThenFreesItsVoice) {
    for (float volume : {1.0f, 0.25f, 0.0f}) {
        SCOPED_TRACE(volume);
        const VoiceId voice = mixer.Play("ramp", volume, 1.0f, false);
        ASSERT_NE(voice, 0u);
        EXPECT_TRUE(mixer.IsPlaying(voice));
        const std::vector<float> left = Mix(60);
        const std::vector<float> right = Mix(60, 1);  // frames 60..119: the right side of the rest
        for (int f = 0; f < 60; ++f) {
            EXPECT_FLOAT_EQ(left[f], volume * f / 1024.0f) << f;
        }
        for (int f = 0; f < 60; ++f) {
            EXPECT_FLOAT_EQ(right[f], f < 40 ? volume * (60 + f) / 1024.0f : 0.0f) << f;
        }
        EXPECT_FALSE(mixer.IsPlaying(voice));
        EXPECT_EQ(mixer.PlayingCount(), 0);
    }
}

TEST_F(MixerTest, PitchAndTheClipsRateSetTheSpeed) {
    mixer.AddClip("slow ramp", Ramp(100, kRate / 2));
    struct Case {
        const char* clip;
        float pitch;
        double speed;  // clip frames per output frame
    };
    const Case cases[] = {
        {"ramp", 2.0f, 2.0},      {"ramp", 0.5f, 0.5},      {"ramp", -2.0f, 2.0},  // the sign is ignored
        {"slow ramp", 1.0f, 0.5}, {"slow ramp", 4.0f, 2.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at " + std::to_string(c.pitch));
        const VoiceId voice = mixer.Play(c.clip, 1.0f, c.pitch, false);
        const auto lasts = static_cast<int>(std::ceil(100.0 / c.speed));
        const std::vector<float> out = Mix(lasts + 5);
        for (int f = 0; f < lasts; ++f) {
            // Linear interpolation between neighbours; past the last frame
            // a one-shot fades to silence.
            const double at = f * c.speed;
            const double expected = at <= 99.0 ? at / 1024.0 : 99.0 / 1024.0 * (100.0 - at);
            EXPECT_NEAR(out[f], expected, 1e-6) << f;
        }
        EXPECT_FLOAT_EQ(out[lasts], 0.0f);
        EXPECT_FALSE(mixer.IsPlaying(voice));
    }
    // A pitch change applies to a voice that is playing.
    const VoiceId voice = mixer.Play("ramp", 1.0f, 1.0f, false);
    Mix(10);
    mixer.SetPitch(voice, 3.0f);
    EXPECT_NEAR(Mix(2)[1], 13.0 / 1024.0, 1e-6);
}

TEST_F(MixerTest, ALoopWrapsWithoutASeamUntilStopped) {
    mixer.AddClip("short", Ramp(10));
    const VoiceId voice = mixer.Play("short", 1.0f, 1.0f, true);
    const std::vector<float> out = Mix(35);
    for (int f = 0; f < 35; ++f) {
        EXPECT_FLOAT_EQ(out[f], (f % 10) / 1024.0f) << f;
    }
    // Off the frame grid, the frame after the last is the first again.
    mixer.SetPitch(voice, 0.75f);
    const std::vector<float> slow = Mix(40);
    double position = 5.0;  // where the first 35 frames left it
    for (int f = 0; f < 40; ++f) {
        const int i = static_cast<int>(position);
        const double frac = position - i;
        const double expected = (i + ((i + 1) % 10 - i) * frac) / 1024.0;
        EXPECT_NEAR(slow[f], expected, 1e-6) << f;
        position = std::fmod(position + 0.75, 10.0);
    }
    EXPECT_TRUE(mixer.IsPlaying(voice));
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));
    const std::vector<float> after = Mix(20);
    EXPECT_TRUE(std::all_of(after.begin(), after.end(), [](float s) { return s == 0.0f; }));
}

TEST_F(MixerTest, StopsAndVolumeChangesRampInsteadOfClicking) {
    mixer.SetDeclickSeconds(0.01f);  // ten frames here
    mixer.AddClip("tone", Constant(1000, 0.5f));
    const VoiceId voice = mixer.Play("tone", 1.0f, 1.0f, true);
    EXPECT_FLOAT_EQ(Mix(1)[0], 0.5f);  // no fade in: a shot's attack is its own
    mixer.SetVolume(voice, 0.0f);
    const std::vector<float> down = Mix(12);
    for (int f = 0; f < 12; ++f) {
        EXPECT_NEAR(down[f], std::max(0.0f, 0.5f * (1.0f - (f + 1) / 10.0f)), 1e-5) << f;
    }
    mixer.Stop(voice);
    EXPECT_FALSE(mixer.IsPlaying(voice));  // at once, for the game
    mixer.SetVolume(voice, 1.0f);          // too late: it is going
    const std::vector<float> gone = Mix(12);
    EXPECT_TRUE(std::all_of(gone.begin(), gone.end(), [](float s) { return s == 0.0f; }));

    const VoiceId again = mixer.Play("tone", 1.0f, 1.0f, true);
    Mix(5);
    mixer.StopAll();
    const std::vector<float> fade = Mix(12);
    for (int f = 0; f < 12; ++f) {
        EXPECT_NEAR(fade[f], std::max(0.0f, 0.5f * (1.0f - (f + 1) / 10.0f)), 1e-5) << f;
    }
    EXPECT_FALSE(mixer.IsPlaying(again));
}

TEST_F(MixerTest, TheSumIsLimitedNeverWrappedAndRecovers) {
    mixer.AddClip("loud", Constant(2000, 0.8f));
    mixer.AddClip("loud low", Constant(2000, -0.8f));
    std::vector<VoiceId> volley;
    for (int i = 0; i < 12; ++i) {
        volley.push_back(mixer.Play(i % 3 == 0 ? "loud low" : "loud", 1.0f, 1.0f, false));
    }
    const std::vector<float> out = Mix(200);
    for (int f = 0; f < 200; ++f) {
        // A sum of 3.2 comes out at the ceiling with its sign.
        EXPECT_GT(out[f], 0.0f) << f;
        EXPECT_LE(out[f], Mixer::kCeiling + 1e-6f) << f;
    }
    EXPECT_NEAR(out[0], Mixer::kCeiling, 1e-6);
    mixer.StopAll();
    Mix(1);
    // Alone again, a quiet voice comes back to its own level smoothly, over
    // a fraction of a second, rather than jumping back at once.
    mixer.Play("ramp", 1.0f, 1.0f, true);
    const std::vector<float> later = Mix(1000);
    EXPECT_LT(later[50], 0.9f * 50 / 1024.0f);
    EXPECT_NEAR(later[950], 50 / 1024.0f, 0.0005f);
    mixer.StopAll();
    mixer.SetMasterVolume(0.5f);
    mixer.Play("loud", 1.0f, 1.0f, false);
    EXPECT_NEAR(Mix(1)[0], 0.4f, 0.001f);  // the master volume applies before the limiter
}

TEST_F(MixerTest, AVolleyBeyondTheVoiceLimitStealsTheOldestOneShot) {
    mixer.AddClip("long", Constant(1000, 0.01f));
    const VoiceId loop = mixer.Play("long", 1.0f, 1.0f, true);
    std::vector<VoiceId> shots;
    for (int i = 0; i < Mixer::kMaxVoices; ++i) {
        shots.push_back(mixer.Play("long", 1.0f, 1.0f, false));
    }
    EXPECT_EQ(mixer.PlayingCount(), Mixer::kMaxVoices);
    EXPECT_TRUE(mixer.IsPlaying(loop));
    EXPECT_FALSE(mixer.IsPlaying(shots.front()));
    EXPECT_TRUE(mixer.IsPlaying(shots.back()));
}

TEST_F(MixerTest, BadRequestsAreRefusedOrHarmless) {
    EXPECT_EQ(mixer.Play("missing", 1.0f, 1.0f, false), 0u);
    EXPECT_FALSE(mixer.AddClip("empty", AudioClip{}));
    AudioClip surround = Ramp(12);
    surround.channels = 6;
    EXPECT_FALSE(mixer.AddClip("surround", surround));
    mixer.Stop(0);
    mixer.Stop(12345);
    mixer.SetVolume(12345, 1.0f);
    mixer.SetPitch(12345, 1.0f);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    mixer.Play("ramp", nan, 1.0f, false);
    const VoiceId held = mixer.Play("ramp", 1.0f, nan, false);  // holds still, as a pitch of 0
    mixer.Play("ramp", std::numeric_limits<float>::infinity(), 1.0f, false);
    Mix(10);
    const std::vector<float> out = Mix(10);
    for (float s : out) {
        EXPECT_TRUE(std::isfinite(s));
        EXPECT_LE(std::abs(s), Mixer::kCeiling);
    }
    EXPECT_TRUE(mixer.IsPlaying(held));
}

TEST_F(MixerTest, StereoClipsKeepTheirSides) {
    mixer.AddClip("stereo", AudioClip(kRate, 2, std::vector<float>{0.125f, -0.25f, 0.375f, -0.5f}));
    mixer.Play("stereo", 1.0f, 1.0f, false);
    std::vector<float> out(6);
    mixer.Mix(out.data(), 3);
    EXPECT_EQ(out, (std::vector<float>{0.125f, -0.25f, 0.375f, -0.5f, 0.0f, 0.0f}));
}

// The audio thread mixes while the game thread starts, stops and replaces
// clips; a clip must stay alive for as long as a voice reads it.
TEST_F(MixerTest, MixesWhileTheGameThreadChangesVoices) {
    mixer.SetDeclickSeconds(0.005f);
    std::atomic<bool> done{false};
    std::thread audio([&] {
        std::vector<float> buffer(64 * Mixer::kChannels);
        while (!done) {
            mixer.Mix(buffer.data(), 64);
            // A device asks again only when a buffer has played.
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    for (int i = 0; i < 500; ++i) {
        mixer.AddClip("swap", Ramp(50 + i % 7));
        const VoiceId voice = mixer.Play("swap", 0.5f, 1.0f + (i % 5) * 0.3f, i % 2 == 0);
        if (i % 3 == 0) {
            mixer.Stop(voice);
        }
        mixer.SetVolume(voice, 0.2f);
    }
    done = true;
    audio.join();
    SUCCEED();
}

// A source played again restarts its sound: through the AudioSource the
// mixer ends the old voice and reads the new one from the start.
TEST(MixerWithSourcesTest, PlayingASourceAgainRestartsItsSoundFromTheStart) {
    Engine engine;
    auto backend = std::make_unique<Mixer>(kRate);
    Mixer* mixer = backend.get();
    mixer->SetDeclickSeconds(0.0f);
    mixer->AddClip("ramp", Ramp(500));
    auto* audio = engine.AddSystem(std::make_unique<AudioSystem>(engine, std::move(backend)));
    audio->Clips().SetLength("ramp", 0.5f);
    auto* source = engine.ActiveScene().CreateObject("Light")->AddComponent<AudioSource>();
    source->SetClip("ramp");

    std::vector<float> out(2 * 200);
    source->Play();
    engine.Frame(0.1);
    mixer->Mix(out.data(), 200);
    EXPECT_FLOAT_EQ(out[2 * 199], 199 / 1024.0f);
    source->Play();
    EXPECT_EQ(mixer->PlayingCount(), 1);
    mixer->Mix(out.data(), 200);
    EXPECT_FLOAT_EQ(out[0], 0.0f);
    EXPECT_FLOAT_EQ(out[2 * 199], 199 / 1024.0f);

    // The source's own clock and the mixer's agree on when a one-shot ends.
    for (int i = 0; i < 6; ++i) {
        engine.Frame(0.1);
    }
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(mixer->PlayingCount(), 0);
    // Stopping a loop leaves nothing sounding.
    source->SetLoop(true);
    source->Play();
    mixer->Mix(out.data(), 200);
    source->Stop();
    mixer->Mix(out.data(), 200);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](float s) { return s == 0.0f; }));
}

}  // namespace
