#include <gtest/gtest.h>

#include "platform/audio/AudioSystem.h"
#include "platform/core/Engine.h"
#include "platform/prefs/MemoryPrefsStore.h"
#include "presentation/PlayerSettings.h"

namespace {

using game::PlayerSettings;
using platform::PrefEntry;

class PlayerSettingsTest : public ::testing::Test {
protected:
    PlayerSettingsTest() {
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
    }
    platform::Engine engine;
    platform::PrefsStore& prefs = engine.GetPrefs();
};

TEST_F(PlayerSettingsTest, AnEmptyStoreReadsTheDefaultsAndWritesNothing) {
    const PlayerSettings settings = PlayerSettings::Load(prefs, engine.GetLog());
    EXPECT_EQ(settings.volume, 1.0f);
    EXPECT_TRUE(settings.effects);
    EXPECT_EQ(settings.aimSensitivity, 1.0f);
    EXPECT_FALSE(settings.invertY);
    EXPECT_FALSE(settings.fullscreen);
    EXPECT_TRUE(settings.vsync);
    EXPECT_TRUE(settings.haptics);
    EXPECT_TRUE(settings.markTargets);
    EXPECT_TRUE(prefs.List().empty());
    EXPECT_TRUE(engine.GetLog().Captured().empty());
    // Every key the tool is told about begins with the prefix.
    for (const PrefEntry& entry : PlayerSettings::Defaults()) {
        EXPECT_EQ(entry.key.rfind(PlayerSettings::kPrefix, 0), 0u) << entry.key;
    }
}

TEST_F(PlayerSettingsTest, StoredValuesComeBackAsTheyWereStored) {
    PlayerSettings changed;
    changed.volume = 0.3f;
    changed.effects = false;
    changed.aimSensitivity = 2.5f;
    changed.invertY = true;
    changed.fullscreen = true;
    changed.vsync = false;
    changed.haptics = false;
    for (const PrefEntry& entry : PlayerSettings::Defaults()) {
        changed.Store(prefs, entry.key);
    }
    const PlayerSettings read = PlayerSettings::Load(prefs, engine.GetLog());
    EXPECT_EQ(read.volume, 0.3f);
    EXPECT_FALSE(read.effects);
    EXPECT_EQ(read.aimSensitivity, 2.5f);
    EXPECT_TRUE(read.invertY);
    EXPECT_TRUE(read.fullscreen);
    EXPECT_FALSE(read.vsync);
    EXPECT_FALSE(read.haptics);
    EXPECT_EQ(prefs.GetInt("settings.effects", -1), 0);
    EXPECT_TRUE(engine.GetLog().Captured().empty());
}

TEST_F(PlayerSettingsTest, ABadStoredValueIsReplacedByItsDefaultWithAWarning) {
    struct Case {
        PrefEntry stored;
        PrefEntry replacement;
        std::string problem;
    };
    const std::vector<Case> cases = {
        {{"settings.volume", 1.5f}, {"settings.volume", 1.0f}, "is outside 0 to 1"},
        {{"settings.volume", -0.1f}, {"settings.volume", 1.0f}, "is outside 0 to 1"},
        {{"settings.volume", std::string("loud")}, {"settings.volume", 1.0f}, "is not a float"},
        {{"settings.aimSensitivity", 0.0f}, {"settings.aimSensitivity", 1.0f}, "is outside 0.25 to 4"},
        {{"settings.aimSensitivity", 3}, {"settings.aimSensitivity", 1.0f}, "is not a float"},
        {{"settings.invertY", 2}, {"settings.invertY", 0}, "is neither 0 (off) nor 1 (on)"},
        {{"settings.vsync", 0.5f}, {"settings.vsync", 1}, "is not an int"},
        {{"settings.haptics", -1}, {"settings.haptics", 1}, "is neither 0 (off) nor 1 (on)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.key + " " + c.problem);
        platform::MemoryPrefsStore store;
        store.Set(c.stored);
        engine.GetLog().ClearCaptured();
        const PlayerSettings settings = PlayerSettings::Load(store, engine.GetLog());
        const PlayerSettings defaults;
        EXPECT_EQ(settings.volume, defaults.volume);
        EXPECT_EQ(settings.aimSensitivity, defaults.aimSensitivity);
        EXPECT_EQ(settings.invertY, defaults.invertY);
        EXPECT_EQ(settings.vsync, defaults.vsync);
        EXPECT_EQ(settings.haptics, defaults.haptics);
        ASSERT_EQ(store.List().size(), 1u);
        EXPECT_EQ(store.List()[0].value, c.replacement.value);
        ASSERT_EQ(engine.GetLog().Captured().size(), 1u);
        EXPECT_EQ(engine.GetLog().Captured()[0].level, platform::LogLevel::Warning);
        const std::string& warning = engine.GetLog().Captured()[0].text;
        EXPECT_NE(warning.find("Setting " + c.stored.key), std::string::npos) << warning;
        EXPECT_NE(warning.find(c.problem), std::string::npos) << warning;
        // Put right once: the next read is quiet.
        engine.GetLog().ClearCaptured();
        PlayerSettings::Load(store, engine.GetLog());
        EXPECT_TRUE(engine.GetLog().Captured().empty());
    }
}

TEST_F(PlayerSettingsTest, ApplyHandsSoundAndWindowSettingsToTheEngine) {
    auto* audio = engine.AddSystem(std::make_unique<platform::AudioSystem>(engine));
    PlayerSettings settings;
    settings.volume = 0.4f;
    settings.fullscreen = true;
    settings.vsync = false;
    settings.Apply(engine);
    EXPECT_FLOAT_EQ(audio->MasterVolume(), 0.4f);
    EXPECT_TRUE(engine.Display().fullscreen);
    EXPECT_FALSE(engine.Display().vsync);
    settings.effects = false;
    settings.Apply(engine);
    EXPECT_EQ(audio->MasterVolume(), 0.0f);
}

}  // namespace
