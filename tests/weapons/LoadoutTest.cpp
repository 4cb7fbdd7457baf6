#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WeaponsWorld.h"
#include "level/EnvironmentManager.h"
#include "level/GameComponents.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/data/Assets.h"
#include "platform/data/CoreComponents.h"
#include "platform/physics/RegisterPhysicsComponents.h"
#include "platform/render/components/RenderComponents.h"
#include "support/TempDir.h"
#include "weapons/Boomstick.h"
#include "weapons/Gun.h"
#include "weapons/Punisher.h"
#include "weapons/RapidFireGun.h"
#include "weapons/SerialKiller.h"
#include "weapons/Sniper.h"

namespace weapons_test {
namespace {

using game::GameState;
using game::ScopedRifle;

// The map's scope values: 12.5 for the main gun, 30 for the secondary one.
const char* kMap = R"({"format": 1, "object": {"name": "Map", "components": [
    {"type": "MapInfo", "fields": {"mainGunFOV": 12.5, "secondaryGunFOV": 30,
      "finishDestinations": ["Map/Finish"], "backEscapeDestinations": ["Map/Back"]}}],
  "children": [
    {"name": "Finish", "transform": {"position": [0, 0, 80]}},
    {"name": "Back", "transform": {"position": [0, 0, -10]}},
    {"name": "FinishLine", "transform": {"position": [0, 0, 75]}}]}})";

// A level with a map and gun objects named by the catalogue, each with its
// scene scope value 20 and a damage of its own.
struct LoadoutWorld : WeaponsWorld {
    explicit LoadoutWorld(const std::vector<std::string>& names = {"Classic", "Little Guy", "Punisher"}) {
        game::RegisterLevelComponents();
        assets.Write("Maps/Map_0.json", kMap);
        engine.AddSystem(std::make_unique<platform::Assets>(assets.Path()));
        manager->environmentManager =
            scene.CreateObject("Environment")->AddComponent<game::EnvironmentManager>();
        AddMouseLook();
        std::vector<platform::GameObject*> objects;
        for (const std::string& name : names) {
            ScopedRifle* rifle = nullptr;
            if (name == "Little Guy") {
                rifle =
                    AddRifle<game::SerialKiller>(name, [](game::SerialKiller& r) { r.hitDamage = 20.0f; });
            } else if (name == "Punisher") {
                rifle = AddRifle<game::Punisher>(name, [](game::Punisher& r) { r.hitDamage = 50.0f; });
            } else {
                rifle = AddRifle<game::Sniper>(name, [](game::Sniper& r) { r.hitDamage = 25.0f; });
            }
            rifles.push_back(rifle);
            objects.push_back(&rifle->GetGameObject());
        }
        AddScope(objects);
    }
    // Index in `rifles` of a slot's gun; -1 when the slot is empty.
    int IndexOf(platform::Component* gun) const {
        const auto found = std::find(rifles.begin(), rifles.end(), gun);
        return found == rifles.end() ? -1 : static_cast<int>(found - rifles.begin());
    }
    std::vector<std::string> Errors() {
        std::vector<std::string> lines;
        for (const auto& line : engine.GetLog().Captured()) {
            if (line.text.find("Error") != std::string::npos) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }
    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (const ScopedRifle* rifle : rifles) {
            shown.push_back(rifle->GetGameObject().ActiveSelf());
        }
        return shown;
    }
    void Shoot() {
        Press();
        Step(10);
        Release();
        Step();
    }

    testing_support::TempDir assets;
    std::vector<ScopedRifle*> rifles;
};

TEST(Loadout, LoadingWalksTheGunListOnceForBothSlots) {
    struct Case {
        const char* label;
        std::vector<std::string> objects;
        const char* main;  // null: leave the first-run value
        const char* secondary;
        int mainIndex;
        int secondaryIndex;
        std::vector<std::string> errors;
    };
    const std::vector<Case> cases{
        {"first run", {"Classic", "Little Guy", "Punisher"}, nullptr, nullptr, 0, 1, {}},
        {"the same name twice", {"Classic", "Little Guy", "Classic"}, "Classic", "Classic", 0, 2, {}},
        {"unknown names",
         {"Classic", "Little Guy"},
         "Sniper Elite",
         "Nope",
         -1,
         -1,
         {"Error Loading Main Gun [Sniper Elite]", "Error Loading Secondary Gun [Nope]",
          "Error setting gun scopes"}},
        {"unknown secondary",
         {"Classic", "Little Guy"},
         nullptr,
         "Boomstick",
         0,
         -1,
         {"Error Loading Secondary Gun [Boomstick]", "Error setting gun scopes"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        LoadoutWorld w(c.objects);
        if (c.main != nullptr) {
            w.engine.GetPrefs().SetString("currentMainGun", c.main);
        }
        if (c.secondary != nullptr) {
            w.engine.GetPrefs().SetString("currentSecondaryGun", c.secondary);
        }
        w.Begin();
        EXPECT_EQ(w.IndexOf(w.scope->MainGunComponent()), c.mainIndex);
        EXPECT_EQ(w.IndexOf(w.scope->SecondaryGunComponent()), c.secondaryIndex);
        EXPECT_EQ(w.Errors(), c.errors);

        // The main gun is in hand and the only one shown; the map's values
        // reach both guns only when both slots are filled.
        std::vector<bool> shown(c.objects.size(), false);
        if (c.mainIndex >= 0) {
            shown[static_cast<size_t>(c.mainIndex)] = true;
        }
        EXPECT_EQ(w.Shown(), shown);
        EXPECT_EQ(w.scope->CurrentGunComponent(), w.scope->MainGunComponent());
        const bool both = c.mainIndex >= 0 && c.secondaryIndex >= 0;
        if (c.mainIndex >= 0) {
            EXPECT_FLOAT_EQ(w.rifles[static_cast<size_t>(c.mainIndex)]->scopeFOV, both ? 12.5f : 20.0f);
        }
        if (c.secondaryIndex >= 0) {
            EXPECT_FLOAT_EQ(w.rifles[static_cast<size_t>(c.secondaryIndex)]->scopeFOV, 30.0f);
        }
    }
}

TEST(Loadout, WithNoGunInHandNothingIsDrivenAndSwitchingIsHarmless) {
    LoadoutWorld w({"Classic"});
    w.engine.GetPrefs().SetString("currentMainGun", "Ghost");
    w.engine.GetPrefs().SetString("currentSecondaryGun", "Ghost");
    w.Begin();
    w.Shoot();
    w.scope->ChangeGun();
    w.scope->SecondaryGun();
    w.scope->UpgradeScopeFieldOfView();
    w.Shoot();
    EXPECT_EQ(w.Pref("shotsFired"), 0);
    EXPECT_FLOAT_EQ(w.scope->CurrentGunDamage(), 0.0f);
    EXPECT_EQ(w.Shown(), std::vector<bool>{false});
}

TEST(Loadout, AShopChoiceReloadsBothSlotsButAnUnknownNameKeepsTheSlotsGun) {
    LoadoutWorld w;
    w.Begin();
    ScopedRifle* classic = w.rifles[0];
    w.Press();
    w.Step(10);
    ASSERT_FLOAT_EQ(w.camera->FieldOfView(), 12.5f);
    w.scope->UpgradeScopeFieldOfView();

    w.engine.GetLog().ClearCaptured();
    w.engine.GetPrefs().SetString("currentMainGun", "Ghost");
    w.manager->UpdateGuns();
    EXPECT_TRUE(w.Errors().empty());
    EXPECT_EQ(w.scope->MainGunComponent(), classic);
    // Both guns were put away and the map's values given again.
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(classic->scopeFOV, 12.5f);
    EXPECT_TRUE(classic->CanFire());
    EXPECT_TRUE(w.Logged("GameManager Load Gun"));

    w.engine.GetPrefs().SetString("currentMainGun", "Punisher");
    w.manager->UpdateGuns();
    EXPECT_EQ(w.scope->CurrentGunComponent(), w.rifles[2]);
    EXPECT_EQ(w.Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_FLOAT_EQ(w.rifles[2]->scopeFOV, 12.5f);
    EXPECT_FLOAT_EQ(w.rifles[1]->scopeFOV, 30.0f);
}

TEST(Loadout, SwitchingPutsTheOtherGunAwayWithItsScopeReset) {
    LoadoutWorld w;
    w.Begin();
    ScopedRifle* classic = w.rifles[0];
    ScopedRifle* littleGuy = w.rifles[1];
    w.Press();
    w.Step(10);
    w.Release();
    w.Step(2);
    ASSERT_EQ(w.manager->CurrentTouchState(), game::TouchState::TouchDisabled);

    w.scope->ChangeGun();
    EXPECT_EQ(w.scope->CurrentGunComponent(), littleGuy);
    EXPECT_EQ(w.Shown(), (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(classic->scopeImage->ActiveSelf());
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 100.0f);
    EXPECT_EQ(w.manager->CurrentTouchState(), game::TouchState::TouchEnabled);
    EXPECT_TRUE(littleGuy->CanFire());

    // Scope the secondary gun in; asking for it again leaves it scoped.
    w.Press();
    w.Step(10);
    ASSERT_TRUE(littleGuy->Scoped());
    w.scope->SecondaryGun();
    EXPECT_TRUE(littleGuy->Scoped());
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 30.0f);

    // The red-light nudge reaches the gun in hand only.
    w.scope->UpgradeScopeFieldOfView();
    EXPECT_FLOAT_EQ(littleGuy->scopeFOV, 28.0f);
    EXPECT_FLOAT_EQ(classic->scopeFOV, 12.5f);
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 28.0f);

    w.Release();
    w.Step();
    w.scope->ChangeGun();
    EXPECT_EQ(w.scope->CurrentGunComponent(), classic);
    EXPECT_FALSE(littleGuy->Scoped());
    EXPECT_FALSE(littleGuy->scopeImage->ActiveSelf());
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
    EXPECT_TRUE(classic->CanFire());
    EXPECT_EQ(w.Shown(), (std::vector<bool>{true, false, false}));
}

TEST(Loadout, TheBossTakesTheDamageOfTheGunInHandAtTheMomentOfTheHit) {
    LoadoutWorld w;
    w.Begin();
    EXPECT_FLOAT_EQ(w.manager->GetCurrentGunDamage(), 25.0f);
    w.scope->SecondaryGun();
    EXPECT_FLOAT_EQ(w.manager->GetCurrentGunDamage(), 20.0f);
    w.scope->ChangeGun();
    EXPECT_FLOAT_EQ(w.manager->GetCurrentGunDamage(), 25.0f);
}

TEST(Loadout, OutsidePlayTheGunInHandIsNotDriven) {
    struct Case {
        const char* label;
        bool start;
        bool end;
    };
    for (const Case& c : {Case{"Pause", false, false}, Case{"GameEnd", true, true}}) {
        SCOPED_TRACE(c.label);
        LoadoutWorld w;
        w.Step();
        if (c.start) {
            w.manager->GameStart();
        }
        if (c.end) {
            w.manager->LevelFailed();
        }
        const int firedBefore = w.Pref("shotsFired");
        w.Shoot();
        EXPECT_FALSE(w.rifles[0]->CanScope());
        EXPECT_FALSE(w.rifles[0]->scopeImage->ActiveSelf());
        EXPECT_EQ(w.Pref("shotsFired"), firedBefore);
    }
}

// A level that ends while the scope is up (the boss falls to a scoped shot)
// lowers it for the end screens, and the gun is in hand again.
TEST(Loadout, TheEndOfALevelLowersARaisedScope) {
    LoadoutWorld w;
    w.Begin();
    w.scope->SecondaryGun();
    ScopedRifle* littleGuy = w.rifles[1];
    w.Press();
    w.Step(10);
    ASSERT_TRUE(littleGuy->Scoped());
    ASSERT_TRUE(littleGuy->scopeImage->ActiveSelf());
    w.manager->LevelFailed();
    w.Step();
    EXPECT_FALSE(littleGuy->Scoped());
    EXPECT_FALSE(littleGuy->scopeImage->ActiveSelf());
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
    EXPECT_TRUE(littleGuy->GetGameObject().ActiveSelf());
    EXPECT_EQ(w.scope->CurrentGunComponent(), littleGuy);
}

// The shipped gun objects: one per catalogue name that has a rifle for now,
// each named by its catalogue name, and none that downs the boss in one hit.
TEST(Loadout, TheGunTemplatesAreTheTwelveGunsAndNoneMakesTheBossTrivialOrHopeless) {
    platform::RegisterCoreComponents();
    platform::RegisterAnimationComponents();
    platform::RegisterRenderComponents();
    platform::RegisterPhysicsComponents();
    game::RegisterGameComponents();
    const std::filesystem::path root = FREEZESHOT_SOURCE_ASSETS;
    const json boss = json::parse(std::ifstream(root / "templates" / "Boss.json"));
    float maxHealth = 0.0f;
    for (const json& component : boss["object"]["components"]) {
        if (component["type"] == "OldMan") {
            maxHealth = component["fields"]["maxHealth"].get<float>();
        }
    }
    ASSERT_GT(maxHealth, 0.0f);

    const std::vector<std::string> catalogue{
        "Classic",    "Classic Russian", "Serial Nightmare", "Serial Killer", "Punisher",  "Headbanger",
        "Little Guy", "Demolisher",      "Wildfire",         "Ray Driver",    "Boomstick", "Hanos Killer"};
    platform::Engine engine;
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
    auto* assets = engine.AddSystem(std::make_unique<platform::Assets>(root));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(root / "templates" / "guns")) {
        const std::string file = entry.path().stem().string();
        SCOPED_TRACE(file);
        platform::GameObject* gun = assets->Instantiate(engine.ActiveScene(), "templates/guns/" + file);
        ASSERT_NE(gun, nullptr);
        int guns = 0;
        for (const auto& component : gun->Components()) {
            guns += game::AsGun(component.get()) != nullptr ? 1 : 0;
        }
        ASSERT_EQ(guns, 1);
        platform::Component* component = game::FindGun(*gun);
        const float damage = game::AsGun(component)->GunDamage();
        ASSERT_GT(damage, 0.0f);
        const float hits = std::ceil(maxHealth / damage);
        // No gun brings the boss down in one hit.
        EXPECT_GE(hits, 2.0f);
        if (auto* launcher = dynamic_cast<game::Boomstick*>(component)) {
            // The rockets of one level are enough, with one to spare.
            EXPECT_LE(hits + 1.0f, static_cast<float>(launcher->bulletAmount));
        } else if (auto* rapid = dynamic_cast<game::RapidFireGun*>(component)) {
            // Held on the boss: the spin-up and the shots fit well inside its run.
            const float seconds = game::RapidFireGun::kSpinUpSeconds + hits * rapid->m_fireRate;
            EXPECT_GE(seconds, 3.0f);
            EXPECT_LE(seconds, 8.0f);
        } else {
            EXPECT_LE(hits, 15.0f);
        }
        names.push_back(gun->Name());
    }
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = catalogue;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace weapons_test
