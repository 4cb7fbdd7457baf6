#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "app/Runtime.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Widget.h"

namespace scene_test {

inline constexpr double kDt = 1.0 / 60.0;

// The assets folder: the one ctest names, else the source tree's.
inline std::filesystem::path AssetsDir() {
    const char* assets = std::getenv("FREEZESHOT_ASSETS");
    return assets != nullptr ? std::filesystem::path(assets)
                             : std::filesystem::path(FREEZESHOT_SOURCE_ASSETS);
}

// The engine the program builds for `sim` (every system, the shipped assets,
// an in-memory prefs store), started in one scene, with the log captured.
// Taps go through the input system and the UI pointer, as a finger's would.
struct GameRun {
    struct Setup {
        int startScene = 1;
        int width = 1280;
        int height = 720;
        std::uint64_t seed = 1;  // as sim's default
        // Saved before the scene starts, as an earlier launch would have left them.
        std::vector<std::pair<std::string, int>> savedInts = {};
        // A machine without one words its prompts for a mouse.
        bool touchScreen = true;
    };

    explicit GameRun(int startScene = 1, int width = 1280, int height = 720)
        : GameRun(Setup{.startScene = startScene, .width = width, .height = height}) {}

    explicit GameRun(const Setup& setup) {
        app::Options options;
        options.mode = app::Mode::Sim;
        options.prefsPath = ":memory:";
        options.assetsDir = AssetsDir().string();
        options.screen = {setup.width, setup.height};
        options.logLevel = "off";
        options.seed = setup.seed;
        engine = app::BuildEngine(options, "scene_tests", true);
        engine->GetLog().SetCapture(true);
        for (const auto& [key, value] : setup.savedInts) {
            engine->GetPrefs().SetInt(key, value);
        }
        platform::Engine::Devices devices = engine->GetDevices();
        devices.touchScreen = setup.touchScreen;
        engine->SetDevices(devices);
        app::StartScene(*engine, setup.startScene);
    }

    platform::Scene& Scene() { return engine->ActiveScene(); }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine->Frame(kDt);
        }
    }
    void Seconds(double seconds) { Frames(static_cast<int>(seconds / kDt + 0.5)); }

    // The first object of that name, shown or hidden (names of the game
    // scene's widgets are unique).
    platform::GameObject* Object(const std::string& name) {
        for (const auto& object : Scene().Objects()) {
            if (object->Name() == name && !object->DestroyPending()) {
                return object.get();
            }
        }
        return nullptr;
    }

    // Press and release on the centre of the named widget, one frame each.
    void Tap(const std::string& widgetName) {
        platform::GameObject* object = Object(widgetName);
        ASSERT_NE(object, nullptr) << widgetName;
        auto* widget = object->GetComponent<platform::Widget>();
        ASSERT_NE(widget, nullptr) << widgetName;
        auto* input = engine->GetSystem<platform::Input>();
        input->PointerDown(widget->ScreenRect().Center());
        Frames(1);
        input->PointerUp();
        Frames(1);
    }

    // Warning and error lines written since the run began.
    std::vector<std::string> Problems() const {
        std::vector<std::string> lines;
        for (const auto& line : engine->GetLog().Captured()) {
            if (line.level != platform::LogLevel::Info) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    std::unique_ptr<platform::Engine> engine;
};

}  // namespace scene_test
