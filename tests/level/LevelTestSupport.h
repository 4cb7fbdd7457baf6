#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contestants/Boss.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/Services.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "progression/PlayerPrefManager.h"

namespace level_test {

using nlohmann::json;

// The assets folder: the one ctest names, else the source tree's.
inline std::filesystem::path AssetsDir() {
    const char* assets = std::getenv("FREEZESHOT_ASSETS");
    return assets != nullptr ? std::filesystem::path(assets)
                             : std::filesystem::path(FREEZESHOT_SOURCE_ASSETS);
}

// A boss that only records what the level manager asks of it.
class TestBoss : public platform::Component, public game::Boss {
public:
    FREEZESHOT_COMPONENT(TestBoss)

    void DescribeFields(platform::FieldVisitor&) override {}
    void Activate() override { ++activations; }
    void DeActivate() override {}
    platform::Vec3 GetStartPos() override { return GetTransform().Position(); }
    void TakeHit() override {}
    void Die() override {
        ++deaths;
        if (game::GeneralManager* manager = game::GeneralManager::Instance.Get()) {
            manager->LevelPassed();
        }
    }

    int activations = 0;
    int deaths = 0;
};

// One trace event as a short word: "ui CloseInGameUI", "state GameEnd",
// "prefs mistakesMade", "design Kill:Normal 12", "progression fail 7",
// "attribution af_level 7", "sound stopall", "light Red", "log <text>".
inline std::string Describe(const json& e) {
    const std::string kind = e.value("k", "");
    if (kind == "ui") {
        std::string word = "ui " + e.value("op", "");
        if (e.contains("args") && !e["args"].empty()) {
            word += " " + e["args"].dump();
        }
        return word;
    }
    if (kind == "state") {
        return "state " + e.value("state", "");
    }
    if (kind == "light") {
        return "light " + e.value("light", "");
    }
    if (kind == "prefs") {
        return "prefs " + e.value("key", "");
    }
    if (kind == "design") {
        return "design " + e.value("name", "") + (e.contains("value") ? " " + e["value"].dump() : "");
    }
    if (kind == "progression") {
        return "progression " + e.value("status", "") + " " + e.value("name", "");
    }
    if (kind == "attribution") {
        return "attribution " + e.value("name", "") + " " + e["params"].value("Level", "");
    }
    if (kind == "sound") {
        return "sound " + e.value("op", "");
    }
    if (kind == "log") {
        return "log " + e.value("text", "");
    }
    return kind;
}

// The trace since `from` (an index into the captured lines), described,
// keeping only the words that start with one of `prefixes`.
inline std::vector<std::string> Words(platform::Engine& engine, size_t from,
                                      const std::vector<std::string>& prefixes) {
    std::vector<std::string> words;
    const auto& lines = engine.GetTrace().Captured();
    for (size_t i = from; i < lines.size(); ++i) {
        const std::string word = Describe(json::parse(lines[i]));
        for (const auto& prefix : prefixes) {
            if (word.rfind(prefix, 0) == 0) {
                words.push_back(word);
                break;
            }
        }
    }
    return words;
}

// A game scene reduced to the level manager and the collaborators that can
// stand alone: saved progress, the screens, the services.
struct Level {
    explicit Level(std::uint64_t seed = 1) : engine(seed), scene(engine.ActiveScene()) {
        engine.GetTrace().SetCapture(true);
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
        services = engine.AddSystem(platform::Services::CreateLocal(
            engine, platform::Services::ReadSettingsFile(AssetsDir() / "settings.json"), {}));
        services->Analytics().Initialize();
        platform::GameObject* managers = scene.CreateObject("Managers");
        managers->AddComponent<game::PlayerPrefManager>();
        managers->AddComponent<game::SoundManager>();
        ui = managers->AddComponent<game::UIManager>();
        platform::GameObject* level = scene.CreateObject("GameManager");
        manager = level->AddComponent<game::GeneralManager>();
        manager->_uiManager = ui;
    }

    // Runs the manager's set-up, then starts the level as the countdown would.
    void Begin() {
        engine.Frame(dt);
        manager->GameStart();
    }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            engine.Frame(dt);
        }
    }
    // Frames until the light differs from now (limit: -1).
    int FramesUntilLightChange(int limit = 100000) {
        const game::LightState before = manager->CurrentLight();
        for (int i = 1; i <= limit; ++i) {
            engine.Frame(dt);
            if (manager->CurrentLight() != before) {
                return i;
            }
        }
        return -1;
    }
    TestBoss* AddBoss(const std::string& name, platform::Vec3 position = platform::Vec3(0.0f)) {
        platform::GameObject* object = scene.CreateObject(name);
        object->GetTransform().SetPosition(position);
        return object->AddComponent<TestBoss>();
    }
    size_t Mark() { return engine.GetTrace().Captured().size(); }

    platform::Engine engine;
    platform::Scene& scene;
    platform::Services* services = nullptr;
    game::UIManager* ui = nullptr;
    game::GeneralManager* manager = nullptr;
    double dt = 0.25;  // exact in binary, so phase lengths come out exact
};

}  // namespace level_test
