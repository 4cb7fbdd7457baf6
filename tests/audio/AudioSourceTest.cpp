/*
 * Plays audio sources inside a whole engine whose backend makes no sound, stepping the frames by
 * hand so that seconds pass at once. The fixture hands the backend to the audio system and the
 * system to the engine, keeping plain pointers to look into both. The tests then compare up to
 * three views of the same sound: what the source says, which voices the backend holds, and which
 * events the trace captured. Capture has to be on before a source plays, or the event lists come
 * back short.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioComponents.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"

using namespace platform;
using nlohmann::json;

namespace {

constexpr double kStep = 1.0 / 60.0;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto backend = std::make_unique<NullAudioBackend>();
        // The pointer is taken before the move below empties the unique_ptr; afterwards the
        // fixture only borrows the backend.
        voices = backend.get();
        audio = engine.AddSystem(std::make_unique<AudioSystem>(engine, std::move(backend)));
        engine.GetTrace().SetCapture(true);
        engine.GetLog().SetConsole(nullptr);
    }
    AudioSource* Source(const char* name, const char* clip, bool loop = false) {
        auto* source = engine.ActiveScene().CreateObject(name)->AddComponent<AudioSource>();
        source->clip = clip;
        source->loop = loop;
        return source;
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest whole frame, so a quotient just under 36 for 0.6 s
        // still runs 36 frames instead of 35.
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) {
            engine.Frame(kStep);
        }
    }
    // The sound events so far, without their frame and time stamps.
    std::vector<json> Sounds() {
        std::vector<json> events;
        for (const std::string& line : engine.GetTrace().Captured()) {
            json event = json::parse(line);
            // On a line without "k" this adds a null to the local copy, which then fails the
            // comparison, so other kinds of event drop out quietly.
            if (event["k"] == "sound") {
                event.erase("f");
                event.erase("t");
                events.push_back(event);
            }
        }
        return events;
    }

    Engine engine;
    AudioSystem* audio = nullptr;
    NullAudioBackend* voices = nullptr;
};

TEST_F(AudioSourceTest, OneShotStopsPlayingAfterItsLengthOverPitch) {
    struct Case {
        const char* clip;
        float pitch;
        double lasts;  // seconds
    };
    // Only Whistle gets a length; Unlisted falls back to the default second.
    audio->Clips().SetLength("Whistle", 0.5f);
    const Case cases[] = {{"Whistle", 1.0f, 0.5}, {"Unlisted", 1.0f, 1.0}, {"Whistle", 2.0f, 0.25}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " at pitch " + std::to_string(c.pitch));
        AudioSource* source = Source("s", c.clip);
        source->SetPitch(c.pitch);
        source->Play();
        // Looks 0.05 s before the expected end and again 0.05 s after it. Whistle at pitch 2
        // should last 0.5 / 2 = 0.25 s, so it is checked at 0.2 s, frame 12, and at 0.3 s, frame
        // 18.
        Run(c.lasts - 0.05);
        EXPECT_TRUE(source->IsPlaying());
        Run(0.1);
        EXPECT_FALSE(source->IsPlaying());
        EXPECT_TRUE(voices->Voices().empty());  // the backend's voice was let go too
    }
    // Sound runs on real time: a paused game does not hold a one-shot.
    AudioSource* source = Source("paused", "Whistle");
    source->Play();
    engine.GetTime().SetTimeScale(0.0f);
    // Longer than the whistle's 0.5 s, so a clock scaled to zero would leave it playing.
    Run(0.6);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PlayingAgainRestartsFromTheBeginning) {
    AudioSource* light = Source("Light", "light");  // one second
    light->Play();
    Run(0.6);
    light->Play();
    Run(0.6);
    EXPECT_TRUE(light->IsPlaying());  // 1.2 s after the first start
    ASSERT_EQ(voices->Voices().size(), 1u);
    EXPECT_EQ(voices->Voices().begin()->second.clip, "light");
    // Now 1.1 s after the second start, so the restarted second is over as well.
    Run(0.5);
    EXPECT_FALSE(light->IsPlaying());
    // Two plays and no stop: neither the restart nor running out by itself is traced as one.
    EXPECT_EQ(Sounds(), (std::vector<json>{json{{"k", "sound"}, {"op", "play"}, {"name", "Light"}},
                                           json{{"k", "sound"}, {"op", "play"}, {"name", "Light"}}}));
}

TEST_F(AudioSourceTest, LoopPlaysUntilStoppedAndEachChangeIsTraced) {
    AudioSource* music = Source("Music", "theme", true);
    music->Play();
    // The theme has no listed length, so as a one-shot it would have ended after the default
    // second.
    Run(5.0);
    EXPECT_TRUE(music->IsPlaying());
    music->SetVolume(0.3f);
    EXPECT_EQ(voices->Voices().begin()->second.volume, 0.3f);
    // Volume is clamped to 1, and the trace below shows the clamped value, not the 4 that was
    // asked for.
    music->SetVolume(4.0f);
    EXPECT_EQ(music->Volume(), 1.0f);
    music->Stop();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_TRUE(voices->Voices().empty());
    music->Stop();  // already silent: no second event
    EXPECT_EQ(Sounds(), (std::vector<json>{
                            json::parse(R"({"k":"sound","op":"play","name":"Music"})"),
                            json::parse(R"({"k":"sound","op":"volume","name":"Music","volume":0.3})"),
                            json::parse(R"({"k":"sound","op":"volume","name":"Music","volume":1.0})"),
                            json::parse(R"({"k":"sound","op":"stop","name":"Music"})"),
                        }));
    // The line as written: 0.3, not the float's long tail.
    bool found = false;
    for (const std::string& line : engine.GetTrace().Captured()) {
        // The closing brace is part of the text searched for, so 0.30000001 would not match.
        found = found || line.find(R"("op":"volume","name":"Music","volume":0.3})") != std::string::npos;
    }
    EXPECT_TRUE(found);
}

TEST_F(AudioSourceTest, StopAllSilencesEverySourceWithOneEvent) {
    AudioSource* music = Source("Music", "theme", true);
    AudioSource* light = Source("Light", "light");
    music->Play();
    light->Play();
    light->GetGameObject().SetActive(false);  // hiding stops it, traced
    light->GetGameObject().SetActive(true);
    // Showing the object again does not resume a source without playOnAwake, so it is played by
    // hand to have two voices for StopAll to end.
    light->Play();
    // Drops the plays and the stop from hiding, leaving only what StopAll writes for the
    // comparison.
    engine.GetTrace().ClearCaptured();
    audio->StopAll();
    EXPECT_FALSE(music->IsPlaying());
    EXPECT_FALSE(light->IsPlaying());
    EXPECT_TRUE(voices->Voices().empty());
    EXPECT_EQ(Sounds(), (std::vector<json>{json{{"k", "sound"}, {"op", "stopall"}}}));
}

TEST_F(AudioSourceTest, PlayOnAwakeFromDataPlaysEachTimeItIsShown) {
    // The component types are registered before the scene loads, since the data names AudioSource
    // only as a string.
    RegisterAudioComponents();
    Resources resources("/nonexistent");
    ObjectBuilder(engine.ActiveScene(), resources)
        .LoadScene(json::parse(R"({"format": 1, "objects": [
            {"name": "Crowd", "components": [{"type": "AudioSource", "fields":
                {"clip": "crowd", "loop": true, "playOnAwake": true, "volume": 0.5}}]},
            {"name": "Quiet", "components": [{"type": "AudioSource", "fields": {"clip": "shot"}}]}]})"),
                   "level.json");
    auto* crowd = engine.ActiveScene().Find("Crowd")->GetComponent<AudioSource>();
    // No frame has run yet: loading alone starts the sound.
    EXPECT_TRUE(crowd->IsPlaying());
    EXPECT_EQ(voices->Voices().begin()->second.volume, 0.5f);
    EXPECT_FALSE(engine.ActiveScene().Find("Quiet")->GetComponent<AudioSource>()->IsPlaying());
    crowd->GetGameObject().SetActive(false);
    EXPECT_FALSE(crowd->IsPlaying());
    crowd->Play();  // refused while hidden
    EXPECT_FALSE(crowd->IsPlaying());
    crowd->GetGameObject().SetActive(true);
    EXPECT_TRUE(crowd->IsPlaying());
    const auto sounds = Sounds();
    // One event each for the load, the hiding and the showing; the refused Play leaves none.
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_EQ(sounds[0]["op"], "play");
    EXPECT_EQ(sounds[1]["op"], "stop");
    EXPECT_EQ(sounds[2]["op"], "play");
}

TEST_F(AudioSourceTest, WorksWithoutAnAudioSystem) {
    Engine bare;
    auto* source = bare.ActiveScene().CreateObject("Light")->AddComponent<AudioSource>();
    source->clip = "light";
    source->Play();
    EXPECT_TRUE(source->IsPlaying());
    // 66 frames are 1.1 s. With no system to ask for a length, the source still times itself out
    // by the default.
    for (int i = 0; i < 66; ++i) {
        bare.Frame(kStep);
    }
    EXPECT_FALSE(source->IsPlaying());  // the default second
}

}  // namespace
