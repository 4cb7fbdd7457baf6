#pragma once

#include <string>
#include <vector>

#include "contestants/NpcController.h"
#include "level/GeneralManager.h"
#include "level/MapInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/services/Services.h"
#include "presentation/SoundManager.h"
#include "progression/PlayerPrefManager.h"
#include "weapons/Gun.h"
#include "weapons/Scope.h"

namespace contestants_test {

// A gun that only has a damage: the loadout of the test scene holds two, so
// the boss reads the damage of the gun in hand through the real loadout.
class TestGun : public platform::Component, public game::Gun {
public:
    FREEZESHOT_COMPONENT(TestGun)

    void ActivateGun() override { GetGameObject().SetActive(true); }
    void DeActivateGun() override { GetGameObject().SetActive(false); }
    void GunControl(bool) override {}
    void UpdateScopeView(float) override {}
    void SetScopeFOV(float) override {}
    void DebugMessage() override {}
    float GunDamage() override { return damage; }

    float damage = 10.0f;
};

// A small game scene for the figures: the real level manager (kept in Pause,
// so no light cycle interferes; the tests drive the contestants themselves),
// saved progress in memory, the sound bank, a loadout of two test guns, the services, physics and
// navigation, and a map along +z:
//
//   z = -5   escape point
//   z =  0   where contestants usually stand
//   z = 60   the object named "FinishLine"
//   z = 70   finish point
//
// The figures come from the game's own templates (assets/templates).
class ContestantWorld {
public:
    static constexpr double kStep = 1.0 / 60.0;
    static constexpr float kFinishLineZ = 60.0f;

    struct Tuning {
        float minSpeed = 3.0f;
        float maxSpeed = 3.0f;
        float stopFailChance = 0.0f;
        float lateStopFailChance = -1.0f;  // never moves again after a stop
    };

    explicit ContestantWorld(std::uint64_t seed = 3);

    // A contestant on the map at `position`, woken and started (it has
    // joined the level manager's list).
    game::NpcController* AddContestant(const platform::Vec3& position, const Tuning& tuning);
    game::NpcController* AddContestant(const platform::Vec3& position) {
        return AddContestant(position, Tuning{});
    }
    // A copy of a template at `position`, under the map; not yet started.
    platform::GameObject* AddFigure(const std::string& templatePath, const platform::Vec3& position);
    // A trigger volume tagged "Finish" across the course.
    platform::GameObject* AddFinishVolume(float z);

    void Step(int frames = 1);
    // Whole frames covering `seconds` of game time.
    void RunSeconds(double seconds);

    int SavedInt(const std::string& key);
    // The "npc" trace events of one figure, in order.
    std::vector<std::string> NpcEvents(const std::string& name);
    // How many times the sound bank played `name`.
    int SoundPlays(const std::string& name);
    int HapticPulses(const std::string& pulse);
    bool InPlayerList(const game::NpcController* npc) const;

    platform::Engine engine;
    platform::Scene& scene;
    platform::Services* services = nullptr;
    platform::NavigationSystem* nav = nullptr;
    platform::PhysicsSystem* physics = nullptr;
    game::GeneralManager* manager = nullptr;
    game::PlayerPrefManager* prefs = nullptr;
    game::SoundManager* sound = nullptr;
    game::Scope* scope = nullptr;
    // The main gun ("Classic"), in hand; and the secondary ("Little Guy").
    TestGun* mainGun = nullptr;
    TestGun* secondaryGun = nullptr;
    platform::GameObject* map = nullptr;
    game::MapInfo* mapInfo = nullptr;
    platform::GameObject* finishLine = nullptr;
    platform::GameObject* finishPoint = nullptr;
    platform::GameObject* escapePoint = nullptr;
};

// Every component type the templates name, registered once per process.
void RegisterEverything();

}  // namespace contestants_test
