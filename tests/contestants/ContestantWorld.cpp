#include "contestants/ContestantWorld.h"

#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "level/GameComponents.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/GameObject.h"
#include "platform/data/Assets.h"
#include "platform/data/CoreComponents.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationComponents.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/RegisterPhysicsComponents.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/components/RenderComponents.h"
#include "platform/ui/UiComponents.h"

namespace contestants_test {

using nlohmann::json;
using platform::GameObject;
using platform::Vec3;

namespace {

std::filesystem::path AssetsDir() {
    if (const char* dir = std::getenv("FREEZESHOT_ASSETS")) {
        return dir;
    }
    return FREEZESHOT_SOURCE_ASSETS;
}

GameObject* Point(platform::Scene& scene, GameObject* parent, const char* name, const Vec3& position) {
    GameObject* point = scene.CreateObject(name, parent);
    point->GetTransform().SetPosition(position);
    return point;
}

}  // namespace

void RegisterEverything() {
    static const bool done = [] {
        platform::RegisterCoreComponents();
        platform::RegisterPhysicsComponents();
        platform::RegisterNavigationComponents();
        platform::RegisterRenderComponents();
        platform::RegisterAnimationComponents();
        platform::RegisterAudioComponents();
        platform::RegisterUiComponents();
        game::RegisterGameComponents();
        return true;
    }();
    (void)done;
}

ContestantWorld::ContestantWorld(std::uint64_t seed) : engine(seed), scene(engine.ActiveScene()) {
    RegisterEverything();
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
    engine.GetTrace().SetCapture(true);
    engine.AddSystem(std::make_unique<platform::Assets>(AssetsDir()));
    services = engine.AddSystem(platform::Services::CreateLocal(
        engine, platform::Services::ReadSettingsFile(AssetsDir() / "settings.json"), {}));
    nav = engine.AddSystem(std::make_unique<platform::NavigationSystem>());
    physics = engine.AddSystem(std::make_unique<platform::PhysicsSystem>());

    GameObject* managers = scene.CreateObject("Managers");
    prefs = managers->AddComponent<game::PlayerPrefManager>();
    scene.BeginBatch();
    sound = managers->AddComponent<game::SoundManager>();
    for (const char* name : {"Cash", "Gun", "Explosion"}) {
        game::Sound entry;
        entry.name = name;
        entry.Clip = name;
        sound->sounds.push_back(entry);
    }
    scene.EndBatch();
    GameObject* loadout = scene.CreateObject("Loadout");
    scope = loadout->AddComponent<game::Scope>();
    mainGun = scene.CreateObject("Classic", loadout)->AddComponent<TestGun>();
    secondaryGun = scene.CreateObject("Little Guy", loadout)->AddComponent<TestGun>();
    scope->guns = {&mainGun->GetGameObject(), &secondaryGun->GetGameObject()};
    manager = scene.CreateObject("GameManager")->AddComponent<game::GeneralManager>();
    // High enough that no kill, finish or escape of a test starts the boss phase.
    manager->numOfAlive = 100;

    map = scene.CreateObject("Map");
    scene.BeginBatch();
    mapInfo = map->AddComponent<game::MapInfo>();
    map->AddComponent<platform::NavMeshSurface>();
    GameObject* floor = Point(scene, map, "Floor", Vec3(0.0f, -0.5f, 30.0f));
    auto* source = floor->AddComponent<platform::NavMeshSource>();
    source->kind = platform::NavMeshSource::Kind::Walkable;
    source->size = Vec3(30.0f, 1.0f, 90.0f);
    // Solid as well, so a falling body lands on it.
    floor->AddComponent<platform::BoxCollider>()->size = source->size;
    finishPoint = Point(scene, map, "FinishPoint", Vec3(0.0f, 0.0f, 70.0f));
    escapePoint = Point(scene, map, "EscapePoint", Vec3(0.0f, 0.0f, -5.0f));
    mapInfo->finishDestinations = {finishPoint};
    mapInfo->backEscapeDestinations = {escapePoint};
    scene.EndBatch();
    finishLine = Point(scene, nullptr, "FinishLine", Vec3(0.0f, 0.0f, kFinishLineZ));
    Step();  // the managers' Start
}

GameObject* ContestantWorld::AddFigure(const std::string& templatePath, const Vec3& position) {
    return platform::Assets::Of(engine).Instantiate(scene, templatePath, map, position);
}

game::NpcController* ContestantWorld::AddContestant(const Vec3& position, const Tuning& tuning) {
    GameObject* figure = AddFigure("templates/Contestant", position);
    if (figure == nullptr) {
        return nullptr;
    }
    auto* npc = figure->GetComponent<game::NpcController>();
    npc->minSpeed = tuning.minSpeed;
    npc->maxSpeed = tuning.maxSpeed;
    npc->stopFailChance = tuning.stopFailChance;
    npc->lateStopFailChance = tuning.lateStopFailChance;
    Step();
    return npc;
}

GameObject* ContestantWorld::AddFinishVolume(float z) {
    GameObject* volume = scene.CreateObject("FinishVolume");
    volume->SetTag("Finish");
    volume->GetTransform().SetPosition(Vec3(0.0f, 1.0f, z));
    scene.BeginBatch();
    auto* box = volume->AddComponent<platform::BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(30.0f, 2.0f, 1.0f);
    scene.EndBatch();
    return volume;
}

void ContestantWorld::Step(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine.Frame(kStep);
    }
}

void ContestantWorld::RunSeconds(double seconds) {
    Step(static_cast<int>(std::lround(seconds / kStep)));
}

int ContestantWorld::SavedInt(const std::string& key) {
    return engine.GetPrefs().GetInt(key);
}

std::vector<std::string> ContestantWorld::NpcEvents(const std::string& name) {
    std::vector<std::string> events;
    for (const std::string& line : engine.GetTrace().Captured()) {
        const json event = json::parse(line);
        if (event.value("k", "") == "npc" && event.value("name", "") == name) {
            events.push_back(event.value("event", ""));
        }
    }
    return events;
}

int ContestantWorld::SoundPlays(const std::string& name) {
    int plays = 0;
    for (const std::string& line : engine.GetTrace().Captured()) {
        const json event = json::parse(line);
        plays += event.value("k", "") == "sound" && event.value("op", "") == "play" &&
                 event.value("name", "") == name;
    }
    return plays;
}

int ContestantWorld::HapticPulses(const std::string& pulse) {
    int pulses = 0;
    for (const std::string& line : engine.GetTrace().Captured()) {
        const json event = json::parse(line);
        pulses += event.value("k", "") == "haptic" && event.value("pulse", "") == pulse;
    }
    return pulses;
}

bool ContestantWorld::InPlayerList(const game::NpcController* npc) const {
    for (const auto& entry : manager->playerList) {
        if (entry.Get() == npc) {
            return true;
        }
    }
    return false;
}

}  // namespace contestants_test
