#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "presentation/SoundManager.h"

using game::Sound;
using game::SoundManager;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

constexpr double kStep = 1.0 / 60;

// Every name the game plays or stops.
const std::vector<std::string> kGameSounds{"Light",
                                           "Cash",
                                           "Gun",
                                           "Sniper",
                                           "ClassicRussian",
                                           "Punisher",
                                           "Headbanger",
                                           "SerialKiller",
                                           "SerialNightmare",
                                           "Reload",
                                           "Boomstick",
                                           "BoomstickReload",
                                           "Explosion",
                                           "MachinegunStart",
                                           "MachinegunMid"};

class SoundManagerTest : public ::testing::Test {
protected:
    SoundManagerTest() {
        engine.GetTrace().SetCapture(true);
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
    }

    // A manager whose bank comes from data, as a scene file gives it.
    SoundManager* Make(const nlohmann::json& fields, const std::string& name = "Sounds") {
        platform::Scene& scene = engine.ActiveScene();
        scene.BeginBatch();
        auto* manager = scene.CreateObject(name)->AddComponent<SoundManager>();
        platform::ReadFields(*manager, fields, {"test", "/", nullptr, true});
        scene.EndBatch();
        return manager;
    }
    SoundManager* MakeGameBank() {
        std::vector<std::string> clips;
        std::vector<int> loops;
        for (const std::string& name : kGameSounds) {
            clips.push_back(name + ".wav");
            loops.push_back(name == "MachinegunMid" ? 1 : 0);
        }
        return Make({{"sounds.name", kGameSounds}, {"sounds.Clip", clips}, {"sounds.loop", loops}});
    }
    platform::AudioSource& Source(SoundManager& manager, size_t index) {
        return *manager.sounds.at(index).source;
    }
    std::vector<std::string> SoundEvents() {
        std::vector<std::string> events;
        for (const std::string& line : engine.GetTrace().Captured()) {
            const auto event = nlohmann::json::parse(line);
            if (event.at("k") == "sound") {
                events.push_back(event.at("op").get<std::string>() + " " + event.value("name", ""));
            }
        }
        return events;
    }

    platform::Engine engine;
};

TEST_F(SoundManagerTest, EveryEntryGetsItsOwnSourceConfiguredFromTheEntry) {
    SoundManager* manager = Make({{"sounds.name", {"Light", "MachinegunMid", "Cash"}},
                                  {"sounds.Clip", {"light.wav", "mg.wav", "cash.wav"}},
                                  {"sounds.Volume", {0.5, 1.0}},
                                  {"sounds.Pitch", {1.0, 1.25, 0.75}},
                                  {"sounds.loop", {0, 1}}});
    ASSERT_EQ(manager->sounds.size(), 3u);
    const struct {
        std::string clip;
        float volume;
        float pitch;
        bool loop;
    } expected[] = {
        {"light.wav", 0.5f, 1.0f, false}, {"mg.wav", 1.0f, 1.25f, true}, {"cash.wav", 1.0f, 0.75f, false}};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(manager->sounds[i].name);
        platform::AudioSource& source = Source(*manager, i);
        EXPECT_EQ(source.Clip(), expected[i].clip);
        EXPECT_EQ(source.Volume(), expected[i].volume);
        EXPECT_EQ(source.Pitch(), expected[i].pitch);
        EXPECT_EQ(source.Loop(), expected[i].loop);
        EXPECT_FALSE(source.IsPlaying());
        EXPECT_EQ(source.GetGameObject().GetTransform().Parent(), &manager->GetTransform())
            << "sources end with the manager's object";
    }
    EXPECT_NE(manager->sounds[0].source, manager->sounds[2].source);
    // The lists describe the bank back the same way.
    const auto written = platform::WriteFields(*manager);
    EXPECT_EQ(written.at("sounds.name"), nlohmann::ordered_json({"Light", "MachinegunMid", "Cash"}));
    EXPECT_EQ(written.at("sounds.loop"), nlohmann::ordered_json({0, 1, 0}));
}

TEST_F(SoundManagerTest, EachGameSoundPlaysAndStopsUnderItsOwnName) {
    SoundManager* manager = MakeGameBank();
    for (size_t i = 0; i < kGameSounds.size(); ++i) {
        const std::string& name = kGameSounds[i];
        SCOPED_TRACE(name);
        engine.GetTrace().ClearCaptured();
        manager->Play(name);
        EXPECT_TRUE(Source(*manager, i).IsPlaying());
        manager->Stop(name);
        EXPECT_FALSE(Source(*manager, i).IsPlaying());
        EXPECT_THAT(SoundEvents(), ElementsAre("play " + name, "stop " + name));
    }
}

TEST_F(SoundManagerTest, UnknownNamesAreIgnoredWithoutAWord) {
    SoundManager* manager = MakeGameBank();
    engine.GetTrace().ClearCaptured();
    for (const std::string& name : {std::string("Nope"), std::string("light"), std::string("")}) {
        manager->Play(name);
        manager->Stop(name);
        manager->SetVolume(name, 0.2f);
    }
    EXPECT_THAT(SoundEvents(), IsEmpty());
    EXPECT_THAT(engine.GetLog().Captured(), IsEmpty());
    for (const Sound& sound : manager->sounds) {
        EXPECT_FALSE(sound.source->IsPlaying());
        EXPECT_EQ(sound.source->Volume(), 1.0f);
    }
}

TEST_F(SoundManagerTest, PlayingAgainRestartsTheSameSource) {
    SoundManager* manager = Make({{"sounds.name", {"Light"}}, {"sounds.Clip", {"light.wav"}}});
    manager->Play("Light");
    engine.Frame(kStep);
    manager->Play("Light");
    EXPECT_EQ(manager->GetTransform().ChildCount(), 1);
    EXPECT_TRUE(Source(*manager, 0).IsPlaying());
    // The default clip length is one second, counted from the second play.
    for (int i = 0; i < 50; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_TRUE(Source(*manager, 0).IsPlaying());
    EXPECT_THAT(SoundEvents(), ElementsAre("play Light", "play Light"));
}

TEST_F(SoundManagerTest, StoppingASilentSoundIsHarmless) {
    SoundManager* manager = MakeGameBank();
    engine.GetTrace().ClearCaptured();
    manager->Stop("MachinegunMid");
    manager->Stop("MachinegunMid");
    EXPECT_THAT(SoundEvents(), IsEmpty());
    EXPECT_THAT(engine.GetLog().Captured(), IsEmpty());
}

TEST_F(SoundManagerTest, SetVolumeChangesOnlyTheNamedSource) {
    SoundManager* manager = MakeGameBank();
    manager->SetVolume("Cash", 0.25f);
    EXPECT_EQ(Source(*manager, 1).Volume(), 0.25f);
    EXPECT_EQ(Source(*manager, 0).Volume(), 1.0f);
}

TEST_F(SoundManagerTest, StopAllStopsLoopingEntriesTooWithOrWithoutTheAudioService) {
    for (const bool withService : {false, true}) {
        SCOPED_TRACE(withService ? "audio service" : "no audio service");
        platform::Engine local;
        local.GetTrace().SetCapture(true);
        if (withService) {
            local.AddSystem(std::make_unique<platform::AudioSystem>(local));
        }
        platform::Scene& scene = local.ActiveScene();
        scene.BeginBatch();
        auto* manager = scene.CreateObject("Sounds")->AddComponent<SoundManager>();
        platform::ReadFields(*manager,
                             {{"sounds.name", {"MachinegunMid", "Light"}},
                              {"sounds.Clip", {"mg.wav", "light.wav"}},
                              {"sounds.loop", {1, 0}}},
                             {"test", "/", nullptr, true});
        scene.EndBatch();
        manager->Play("MachinegunMid");
        manager->Play("Light");
        for (int i = 0; i < 120; ++i) {  // well past a one-shot's length
            local.Frame(kStep);
        }
        ASSERT_TRUE(manager->sounds[0].source->IsPlaying());
        manager->StopAll();
        EXPECT_FALSE(manager->sounds[0].source->IsPlaying());
        EXPECT_FALSE(manager->sounds[1].source->IsPlaying());
    }
}

TEST_F(SoundManagerTest, OnlyTheFirstOfTwoEntriesWithOneNameIsAddressed) {
    SoundManager* manager =
        Make({{"sounds.name", {"Light", "Light"}}, {"sounds.Clip", {"first.wav", "second.wav"}}});
    manager->Play("Light");
    manager->SetVolume("Light", 0.5f);
    EXPECT_TRUE(Source(*manager, 0).IsPlaying());
    EXPECT_FALSE(Source(*manager, 1).IsPlaying());
    EXPECT_EQ(Source(*manager, 1).Volume(), 1.0f);
}

TEST_F(SoundManagerTest, SecondManagerRemovesItsObjectAndLeavesTheFirstAlone) {
    SoundManager* first = Make({{"sounds.name", {"Light"}}, {"sounds.Clip", {"light.wav"}}});
    first->Play("Light");
    SoundManager* second = Make({{"sounds.name", {"Light"}}, {"sounds.Clip", {"other.wav"}}}, "Sounds2");
    EXPECT_TRUE(second->GetGameObject().DestroyPending());
    EXPECT_EQ(second->GetTransform().ChildCount(), 0) << "made no sources";
    engine.Frame(kStep);
    EXPECT_EQ(engine.ActiveScene().Find("Sounds2", true), nullptr);
    EXPECT_EQ(SoundManager::Instance.Get(), first);
    EXPECT_TRUE(Source(*first, 0).IsPlaying());
    EXPECT_EQ(Source(*first, 0).Clip(), "light.wav");
}

}  // namespace
