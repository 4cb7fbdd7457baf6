#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SdlAudioBackend.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

// SDL reads its audio driver from the environment each time the audio
// subsystem starts, and every backend here starts and stops it.
class SdlAudioBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        log.SetConsole(nullptr);
        log.SetCapture(true);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    static void UseDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }

    static AudioClip Constant(std::size_t frames, float value) {
        return AudioClip(48000, 1, std::vector<float>(frames, value));
    }

    Log log;
    SoundBank noClips;
};

TEST_F(SdlAudioBackendTest, PlaysAndStopsThroughTheDummyDevice) {
    UseDriver("dummy");
    auto backend = SdlAudioBackend::Create(log, noClips);
    ASSERT_TRUE(backend->IsOpen()) << backend->Failure();
    EXPECT_EQ(backend->Driver(), "dummy");
    EXPECT_EQ(backend->SampleRate(), 48000);
    ASSERT_EQ(log.Captured().size(), 1u);
    EXPECT_EQ(log.Captured()[0].level, LogLevel::Info);

    Mixer* mixer = backend->GetMixer();
    ASSERT_NE(mixer, nullptr);
    mixer->AddClip("hum", Constant(48000, 0.2f));
    EXPECT_EQ(backend->Play("missing", 1.0f, 1.0f, false), 0u);
    const VoiceId loop = backend->Play("hum", 1.0f, 1.0f, true);
    const VoiceId shot = backend->Play("hum", 0.5f, 2.0f, false);
    ASSERT_NE(loop, 0u);
    ASSERT_NE(shot, loop);
    backend->SetVolume(loop, 0.3f);
    backend->SetPitch(loop, 1.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));  // let the callback run a few times
    EXPECT_EQ(mixer->PlayingCount(), 2);
    backend->Stop(loop);
    EXPECT_FALSE(mixer->IsPlaying(loop));
    backend->StopAll();
    EXPECT_EQ(mixer->PlayingCount(), 0);
}

TEST_F(SdlAudioBackendTest, WithoutADeviceTheGameGoesOnSilentAfterOneLine) {
    const fs::path nowhere = fs::temp_directory_path() / "freezeshot-no-such-folder" / "out.raw";
    struct Case {
        const char* driver;
        const char* file;  // for the disk driver
    };
    const Case cases[] = {
        {"no_such_driver", nullptr},  // SDL audio does not start
        {"disk", nowhere.c_str()},    // it starts, but no device opens
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        UseDriver(c.driver);
        if (c.file != nullptr) {
            setenv("SDL_DISKAUDIOFILE", c.file, 1);
        }
        log.ClearCaptured();
        auto backend = SdlAudioBackend::Create(log, noClips);
        EXPECT_FALSE(backend->IsOpen());
        EXPECT_FALSE(backend->Failure().empty());
        EXPECT_EQ(backend->GetMixer(), nullptr);
        ASSERT_EQ(log.Captured().size(), 1u);
        const Log::Line& line = log.Captured()[0];
        EXPECT_EQ(line.level, LogLevel::Warning);
        EXPECT_EQ(line.text, "Audio: no sound device (" + backend->Failure() + "); the game goes on silent");

        // From here on it is the null backend.
        EXPECT_EQ(backend->Play("Sniper", 1.0f, 1.0f, false), 0u);
        backend->Stop(0);
        backend->SetVolume(0, 1.0f);
        backend->SetPitch(0, 1.0f);
        backend->StopAll();
        EXPECT_EQ(log.Captured().size(), 1u);
    }
}

// The disk driver writes exactly what the callback mixed, so the file shows
// whether a played clip reached the device whole.
TEST_F(SdlAudioBackendTest, TheMixedSamplesReachTheDevice) {
    const fs::path file = fs::temp_directory_path() / "freezeshot-disk-audio.raw";
    fs::remove(file);
    UseDriver("disk");
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    constexpr std::size_t kFrames = 4800;  // 0.1 s
    {
        SdlAudioBackend backend;
        ASSERT_TRUE(backend.IsOpen()) << backend.Failure();
        Mixer* mixer = backend.GetMixer();
        std::vector<float> pairs;
        for (std::size_t i = 0; i < kFrames; ++i) {
            pairs.push_back(0.25f);
            pairs.push_back(-0.5f);
        }
        mixer->AddClip("pair", AudioClip(48000, 2, pairs));
        const VoiceId voice = backend.Play("pair", 1.0f, 1.0f, false);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (mixer->IsPlaying(voice) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_FALSE(mixer->IsPlaying(voice));
        // The buffer that finished the clip is written after the callback returns.
        const auto written = fs::file_size(file);
        while (fs::file_size(file) < written + 4 * 512 * 8 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<float> samples;
    float s = 0.0f;
    while (in.read(reinterpret_cast<char*>(&s), sizeof s)) {
        samples.push_back(s);
    }
    fs::remove(file);
    std::size_t played = 0, other = 0;
    for (std::size_t f = 0; f + 1 < samples.size(); f += 2) {
        if (samples[f] == 0.25f && samples[f + 1] == -0.5f) {
            ++played;
        } else if (samples[f] != 0.0f || samples[f + 1] != 0.0f) {
            ++other;
        }
    }
    EXPECT_EQ(played, kFrames);
    EXPECT_EQ(other, 0u);
}

}  // namespace
