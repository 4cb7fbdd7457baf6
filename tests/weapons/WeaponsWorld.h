#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "contestants/Boss.h"
#include "level/GeneralManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/SphereCollider.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/services/Services.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "progression/PlayerPrefManager.h"
#include "weapons/Fire.h"
#include "weapons/MouseLook.h"
#include "weapons/Scope.h"
#include "weapons/ScopedRifle.h"

namespace weapons_test {

using nlohmann::json;

// A boss that counts the hits hit resolution reports to it.
class CountingBoss : public platform::Component, public game::Boss {
public:
    FREEZESHOT_COMPONENT(CountingBoss)

    void DescribeFields(platform::FieldVisitor&) override {}
    void Activate() override {}
    void DeActivate() override {}
    platform::Vec3 GetStartPos() override { return GetTransform().Position(); }
    void TakeHit() override { ++hits; }
    void Die() override {}

    int hits = 0;
};

// The shooter's side of a game scene, built in code: saved progress, sounds,
// screens and services; the level manager; the view (MouseLook on "Player",
// the vertical angle on "Player/Body", the main camera under it, looking down
// +z from the origin); hit resolution on "Fire" with its blood effect. Input
// and physics are engine systems, as in the game. Frames are 1/64 s, so the
// waits of a few eighths of a second fall on exact frames.
struct WeaponsWorld {
    static constexpr double kDt = 1.0 / 64.0;

    WeaponsWorld() : scene(engine.ActiveScene()) {
        engine.GetTrace().SetCapture(true);
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
        services = engine.AddSystem(platform::Services::CreateLocal(
            engine,
            platform::Services::ReadSettingsFile(std::string(FREEZESHOT_SOURCE_ASSETS) + "/settings.json"),
            {}));
        input = engine.AddSystem(std::make_unique<platform::Input>());
        physics = engine.AddSystem(std::make_unique<platform::PhysicsSystem>());

        platform::GameObject* managers = scene.CreateObject("Managers");
        prefs = managers->AddComponent<game::PlayerPrefManager>();
        scene.BeginBatch();
        sounds = managers->AddComponent<game::SoundManager>();
        for (const char* name :
             {"Sniper", "ClassicRussian", "Punisher", "Headbanger", "SerialKiller", "SerialNightmare",
              "Reload", "Boomstick", "BoomstickReload", "Explosion", "MachinegunStart", "MachinegunMid"}) {
            game::Sound sound;
            sound.name = name;
            sound.Clip = name;
            sound.loop = std::string(name) == "MachinegunMid";  // as in the game
            sounds->sounds.push_back(sound);
        }
        scene.EndBatch();
        ui = managers->AddComponent<game::UIManager>();
        manager = scene.CreateObject("GameManager")->AddComponent<game::GeneralManager>();
        manager->_uiManager = ui;

        player = scene.CreateObject("Player");
        body = scene.CreateObject("Body", player);
        platform::GameObject* cameraObject = scene.CreateObject("Main Camera", body);
        cameraObject->SetTag("MainCamera");
        camera = cameraObject->AddComponent<platform::Camera>();
        camera->fieldOfView = 60.0f;

        platform::GameObject* fireObject = scene.CreateObject("Fire", player);
        fire = fireObject->AddComponent<game::Fire>();
        platform::GameObject* bloodObject = scene.CreateObject("Blood");
        blood = bloodObject->AddComponent<platform::ParticleEffect>();
        fire->bloodParticle = blood;
    }

    // The aim control, with its sensitivity set before its creation steps.
    game::MouseLook* AddMouseLook(float sensitivity = 100.0f) {
        scene.BeginBatch();
        look = player->AddComponent<game::MouseLook>();
        look->mouseSensitivity = sensitivity;
        look->playerBody = body;
        scene.EndBatch();
        return look;
    }

    // A rifle on its own object under Fire, with its animation controller,
    // scope overlay and gun-model view; `tune` sets fields before creation.
    template <class Rifle>
    Rifle* AddRifle(const std::string& name, const std::function<void(Rifle&)>& tune = {}) {
        platform::GameObject* object = scene.CreateObject(name, &fire->GetGameObject());
        object->AddComponent<platform::Animator>();
        platform::GameObject* overlay = scene.CreateObject(name + " Overlay");
        overlay->SetActive(false);
        platform::GameObject* view = scene.CreateObject(name + " View");
        scene.BeginBatch();
        auto* rifle = object->AddComponent<Rifle>();
        rifle->scopeImage = overlay;
        rifle->weaponCamera = view;
        rifle->mouseLook = look;
        rifle->preScopeTime = 0.125f;
        rifle->postFireTime = 0.25f;
        rifle->fireRate = 0.5f;
        rifle->scopeFOV = 20.0f;
        rifle->shakeStrength = platform::Vec3(-2.0f, 0.0f, 0.0f);
        rifle->shakeDuration = 0.0625f;
        if (tune) {
            tune(*rifle);
        }
        scene.EndBatch();
        return rifle;
    }

    game::Scope* AddScope(const std::vector<platform::GameObject*>& gunObjects) {
        scene.BeginBatch();
        scope = scene.CreateObject("Scope")->AddComponent<game::Scope>();
        for (platform::GameObject* object : gunObjects) {
            scope->guns.emplace_back(object);
        }
        scene.EndBatch();
        return scope;
    }

    // A solid box `distance` ahead of the view, on the aim ray.
    platform::GameObject* BoxAhead(const std::string& name, float distance,
                                   const std::string& tag = "Untagged",
                                   platform::GameObject* parent = nullptr) {
        platform::GameObject* object = scene.CreateObject(name, parent);
        object->SetTag(tag);
        object->GetTransform().SetPosition(platform::Vec3(0.0f, 0.0f, distance));
        object->AddComponent<platform::BoxCollider>()->SetSize(platform::Vec3(1.0f));
        return object;
    }

    // The first frame runs every Start; then the level is in Play with touch
    // enabled, as after the countdown.
    void Begin() {
        Step();
        manager->GameStart();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kDt);
        }
    }
    // Frames stepped until `done` holds after a frame; -1 past `limit`.
    int FramesUntil(const std::function<bool()>& done, int limit = 1000) {
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (done()) {
                return i;
            }
        }
        return -1;
    }

    // The shooter's finger as the touch filter reports it to the loadout.
    void Press(platform::Vec2 at = platform::Vec2(640.0f, 360.0f)) {
        input->PointerDown(at);
        if (scope != nullptr) {
            scope->waitRaycast = true;
        }
    }
    void Release() {
        input->PointerUp();
        if (scope != nullptr) {
            scope->waitRaycast = false;
        }
    }

    int Pref(const std::string& key) { return engine.GetPrefs().GetInt(key); }
    size_t Mark() { return engine.GetTrace().Captured().size(); }
    // Trace events since `from` of one kind, each as "<field>" of that event
    // (the sound's name, the ui op, the npc event, the haptic pulse).
    std::vector<std::string> Events(size_t from, const std::string& kind) {
        std::vector<std::string> words;
        const auto& lines = engine.GetTrace().Captured();
        for (size_t i = from; i < lines.size(); ++i) {
            const json e = json::parse(lines[i]);
            if (e.value("k", "") != kind) {
                continue;
            }
            if (kind == "sound") {
                words.push_back(e.value("op", "") + " " + e.value("name", ""));
            } else if (kind == "ui") {
                words.push_back(e.value("op", ""));
            } else if (kind == "npc") {
                words.push_back(e.value("event", ""));
            } else if (kind == "haptic") {
                words.push_back(e.value("pulse", ""));
            } else if (kind == "log") {
                words.push_back(e.value("text", ""));
            }
        }
        return words;
    }
    // Sounds played since `from`, by name.
    std::vector<std::string> Played(size_t from) {
        std::vector<std::string> names;
        for (const std::string& word : Events(from, "sound")) {
            if (word.rfind("play ", 0) == 0) {
                names.push_back(word.substr(5));
            }
        }
        return names;
    }
    bool Logged(const std::string& text) { return engine.GetLog().CountCaptured(text) > 0; }

    platform::Engine engine;
    platform::Scene& scene;
    platform::Services* services = nullptr;
    platform::Input* input = nullptr;
    platform::PhysicsSystem* physics = nullptr;
    game::PlayerPrefManager* prefs = nullptr;
    game::SoundManager* sounds = nullptr;
    game::UIManager* ui = nullptr;
    game::GeneralManager* manager = nullptr;
    platform::GameObject* player = nullptr;
    platform::GameObject* body = nullptr;
    platform::Camera* camera = nullptr;
    game::Fire* fire = nullptr;
    platform::ParticleEffect* blood = nullptr;
    game::MouseLook* look = nullptr;
    game::Scope* scope = nullptr;
};

}  // namespace weapons_test
