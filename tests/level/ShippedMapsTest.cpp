#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>

#include <gtest/gtest.h>

#include "LevelTestSupport.h"

#include "contestants/FailScenario.h"
#include "contestants/NpcController.h"
#include "level/EnvironmentManager.h"
#include "level/GameComponents.h"
#include "level/GeneralManager.h"
#include "level/MapInfo.h"
#include "platform/animation/AnimationComponents.h"
#include "platform/audio/AudioComponents.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/data/CoreComponents.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationComponents.h"
#include "platform/navigation/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/RegisterPhysicsComponents.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/render/components/RenderComponents.h"
#include "platform/tween/TweenComponents.h"
#include "platform/ui/UiComponents.h"

namespace {

using game::GeneralManager;
using game::MapInfo;
using game::NpcController;
using level_test::AssetsDir;

void RegisterEverything() {
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    platform::RegisterCoreComponents();
    platform::RegisterPhysicsComponents();
    platform::RegisterNavigationComponents();
    platform::RegisterRenderComponents();
    platform::RegisterAnimationComponents();
    platform::RegisterAudioComponents();
    platform::RegisterUiComponents();
    platform::RegisterTweenComponents();
    game::RegisterGameComponents();
}

// A game scene holding only the level manager and the map loader, with the
// physics and navigation the map's figures need.
struct ShippedMap {
    explicit ShippedMap(int map) : scene(engine.ActiveScene()) {
        RegisterEverything();
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
        engine.AddSystem(std::make_unique<platform::Assets>(AssetsDir()));
        navigation = engine.AddSystem(std::make_unique<platform::NavigationSystem>());
        engine.AddSystem(std::make_unique<platform::PhysicsSystem>());
        engine.GetPrefs().SetInt("currentMap", map);
        platform::GameObject* level = scene.CreateObject("GameManager");
        manager = level->AddComponent<GeneralManager>();
        platform::GameObject* environmentObject = scene.CreateObject("Environment");
        environment = environmentObject->AddComponent<game::EnvironmentManager>();
        manager->environmentManager = environment;
        // Set-up loads the map; its figures register before their first frame.
        engine.Frame(dt);
        engine.Frame(dt);
        info = environment->GetLoadedMapInfo();
    }
    std::vector<NpcController*> Contestants() const {
        std::vector<NpcController*> list;
        for (const auto& entry : manager->playerList) {
            if (entry) {
                list.push_back(entry.Get());
            }
        }
        return list;
    }
    platform::Vec3 FinishLine() const { return scene.Find("FinishLine")->GetTransform().Position(); }
    // Inside a trigger volume tagged "Finish" (volumes are unrotated boxes).
    bool InFinishVolume(const platform::Vec3& point) const {
        for (platform::GameObject* volume : scene.FindAllWithTag("Finish")) {
            auto* box = volume->GetComponent<platform::BoxCollider>();
            if (box == nullptr || !box->isTrigger) {
                continue;
            }
            const platform::Vec3 half = box->size * 0.5f;
            const platform::Vec3 local = point - volume->GetTransform().Position() - box->center;
            if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y + 1.0f &&
                std::abs(local.z) <= half.z) {
                return true;
            }
        }
        return false;
    }

    platform::Engine engine;
    platform::Scene& scene;
    platform::NavigationSystem* navigation = nullptr;
    GeneralManager* manager = nullptr;
    game::EnvironmentManager* environment = nullptr;
    MapInfo* info = nullptr;
    double dt = 1.0 / 30.0;
};

TEST(ShippedMapsTest, EveryMapIsACompleteRaceCourse) {
    for (int map = 0; map < game::EnvironmentManager::kMapCount; ++map) {
        SCOPED_TRACE("Map_" + std::to_string(map));
        ShippedMap level(map);
        for (const auto& line : level.engine.GetLog().Captured()) {
            EXPECT_EQ(line.level, platform::LogLevel::Info) << line.text;
        }
        ASSERT_NE(level.info, nullptr);
        EXPECT_EQ(level.environment->currentMap, "Maps/Map_" + std::to_string(map));
        EXPECT_GT(level.info->mainGunFOV, 0.0f);
        EXPECT_GT(level.info->secondaryGunFOV, level.info->mainGunFOV);

        ASSERT_NE(level.scene.Find("FinishLine"), nullptr);
        bool walkableGround = false;
        for (auto* source : level.scene.FindObjectsOfType<platform::NavMeshSource>()) {
            walkableGround = walkableGround || (source->kind == platform::NavMeshSource::Kind::Walkable &&
                                                source->GetComponent<platform::BoxCollider>() != nullptr);
        }
        EXPECT_TRUE(walkableGround);

        const auto contestants = level.Contestants();
        EXPECT_GE(contestants.size(), 10u);
        EXPECT_LE(contestants.size(), 60u);
        std::set<std::string> names;
        for (NpcController* npc : contestants) {
            names.insert(npc->Name());
            EXPECT_GT(npc->minSpeed, 0.0f) << npc->Name();
            EXPECT_LE(npc->minSpeed, npc->maxSpeed) << npc->Name();
            // Far enough from the line that every contestant can fail to stop.
            EXPECT_GE(glm::distance(npc->GetTransform().Position(), level.FinishLine()), 8.0f) << npc->Name();
        }
        EXPECT_EQ(names.size(), contestants.size());
        EXPECT_GE(level.manager->bosses.size(), 1u);
        EXPECT_LE(level.manager->bosses.size(), 3u);
        EXPECT_NE(level.manager->GetCurrentBoss(), nullptr);

        int guards = 0;
        for (platform::GameObject* guard : level.scene.FindAllWithTag("Guard")) {
            guards += guard->GetComponent<game::FailScenario>() != nullptr ? 1 : 0;
        }
        EXPECT_GE(guards, 1);

        // Every destination lies in a finish volume and every contestant can
        // reach every one of them on the nav mesh.
        std::vector<platform::Vec3> destinations;
        for (const auto& list : {level.info->finishDestinations, level.info->backEscapeDestinations}) {
            ASSERT_FALSE(list.empty());
            for (const auto& point : list) {
                ASSERT_TRUE(point);
                destinations.push_back(point->GetTransform().Position());
                EXPECT_TRUE(level.InFinishVolume(destinations.back())) << point->Name();
            }
        }
        for (NpcController* npc : contestants) {
            for (const platform::Vec3& destination : destinations) {
                const auto path = level.navigation->FindPath(npc->GetTransform().Position(), destination);
                ASSERT_FALSE(path.empty()) << npc->Name();
                EXPECT_LT(glm::distance(path.back(), destination), 0.5f) << npc->Name();
            }
        }
    }
}

TEST(ShippedMapsTest, MapsGetHarderAfterTheFirst) {
    struct Measure {
        size_t contestants;
        float distance;  // mean start distance from the finish line
        float stopFail;  // mean stopFailChance
        float mainFov;
    };
    std::vector<Measure> measures;
    for (int map = 0; map < game::EnvironmentManager::kMapCount; ++map) {
        ShippedMap level(map);
        Measure m{level.Contestants().size(), 0.0f, 0.0f,
                  level.info != nullptr ? level.info->mainGunFOV : 0.0f};
        for (NpcController* npc : level.Contestants()) {
            m.distance += glm::distance(npc->GetTransform().Position(), level.FinishLine());
            m.stopFail += npc->stopFailChance;
        }
        m.distance /= static_cast<float>(m.contestants);
        m.stopFail /= static_cast<float>(m.contestants);
        measures.push_back(m);
    }
    for (size_t i = 1; i < measures.size(); ++i) {
        SCOPED_TRACE("Map_" + std::to_string(i));
        EXPECT_GT(measures[i].contestants, measures[i - 1].contestants);
        EXPECT_GT(measures[i].distance, measures[i - 1].distance);
        EXPECT_GT(measures[i].stopFail, measures[i - 1].stopFail);
        EXPECT_LT(measures[i].mainFov, measures[i - 1].mainFov);
    }
}

// Contestants that never fail run the first map to its end: each finish
// lowers the count, the empty race brings the boss, and the boss reaching a
// finish volume loses the level.
TEST(ShippedMapsTest, ARaceOfObedientContestantsEndsWithTheBossEscaping) {
    ShippedMap level(0);
    for (NpcController* npc : level.Contestants()) {
        npc->stopFailChance = -1.0f;
        npc->lateStopFailChance = -1.0f;
    }
    const int contestants = static_cast<int>(level.Contestants().size());
    level.manager->GameStart();
    ASSERT_EQ(level.manager->numOfAlive, contestants);
    int frames = 0;
    const int limit = static_cast<int>(180.0 / level.dt);
    while (!level.manager->BossActive() && frames < limit) {
        level.engine.Frame(level.dt);
        ++frames;
    }
    ASSERT_TRUE(level.manager->BossActive()) << level.manager->numOfAlive << " still running";
    EXPECT_EQ(level.manager->NumOfFailed(), 0);
    EXPECT_EQ(level.manager->CurrentState(), game::GameState::Play);
    level.engine.Frame(level.dt);
    EXPECT_TRUE(level.Contestants().empty());
    while (level.manager->CurrentState() == game::GameState::Play && frames < 2 * limit) {
        level.engine.Frame(level.dt);
        ++frames;
    }
    EXPECT_EQ(level.manager->CurrentState(), game::GameState::GameEnd);
    EXPECT_TRUE(level.manager->PlayerEscapedLatched());
}

// On an all-fail red light every contestant is made to fail: each reports
// itself, and the light holds until they are all shot or gone.
TEST(ShippedMapsTest, AnAllFailRedLightFailsEveryContestantAndHoldsTheLight) {
    ShippedMap level(0);
    for (NpcController* npc : level.Contestants()) {
        npc->stopFailChance = -1.0f;
        npc->lateStopFailChance = -1.0f;
    }
    level.manager->allFailChance = 100.0f;
    level.manager->GameStart();
    while (level.manager->AllFailCounter() < 2) {
        ASSERT_EQ(level.manager->NumOfFailed(), 0);
        level.engine.Frame(level.dt);
    }
    level.engine.Frame(level.dt);
    const int contestants = static_cast<int>(level.Contestants().size());
    EXPECT_EQ(level.manager->NumOfFailed(), contestants);
    const game::LightState light = level.manager->CurrentLight();
    for (int i = 0; i < static_cast<int>(4.0 / level.dt); ++i) {
        level.engine.Frame(level.dt);
    }
    EXPECT_EQ(level.manager->CurrentLight(), light);
    EXPECT_EQ(level.manager->AllFailCounter(), 2);
}

}  // namespace

// Finished runners stand where a red light cannot mark them: a runner 8
// units or more from the finish line gets the late-mistake check even after
// it finished, and one marked there stood still among the finished crowd
// with the light red for good, nobody able to tell which it was.
TEST(ShippedMapsTest, FinishedRunnersStandWhereNoRedLightCanMarkThem) {
    for (int map = 0; map < game::EnvironmentManager::kMapCount; ++map) {
        SCOPED_TRACE("Map_" + std::to_string(map));
        ShippedMap level(map);
        for (NpcController* npc : level.Contestants()) {
            npc->stopFailChance = -1.0f;
            npc->lateStopFailChance = -1.0f;
        }
        level.manager->GameStart();
        const int limit = static_cast<int>(180.0 / level.dt);
        int reds = 0;
        float farthest = 0.0f;
        game::LightState light = level.manager->CurrentLight();
        for (int frame = 0; frame < limit && !level.manager->BossActive(); ++frame) {
            level.engine.Frame(level.dt);
            const bool turnedRed =
                light != game::LightState::Red && level.manager->CurrentLight() == game::LightState::Red;
            light = level.manager->CurrentLight();
            if (!turnedRed) {
                continue;
            }
            ++reds;
            for (NpcController* npc : level.Contestants()) {
                if (npc->IsFinished()) {
                    farthest =
                        std::max(farthest, glm::distance(npc->GetTransform().Position(), level.FinishLine()));
                }
            }
        }
        // Every runner finished: none was held off the line by those standing there.
        ASSERT_TRUE(level.manager->BossActive());
        EXPECT_GT(reds, 3);
        EXPECT_LT(farthest, 8.0f) << "a finished runner stood within reach of the late-mistake check";
    }
}

// However the marks came (some runners failing to stop, or an all-fail red
// light on top of runners who had just failed), shooting every marked runner
// at once moves the level on: the light changes a second later, or the
// empty race brings the boss.
TEST(ShippedMapsTest, ShootingEveryMarkedRunnerAtOnceAlwaysMovesTheLevelOn) {
    struct Case {
        int map;
        bool allFail;
    };
    for (const Case& c : {Case{0, false}, Case{0, true}, Case{3, false}, Case{3, true}, Case{5, true}}) {
        SCOPED_TRACE(testing::Message() << "Map_" << c.map << (c.allFail ? ", all-fail red" : ""));
        ShippedMap level(c.map);
        const auto contestants = level.Contestants();
        // Every third runner fails to stop on the red we shoot on (the
        // second, the first that may be an all-fail one); the rest obey.
        auto failOnTheNextRed = [&](bool fail) {
            for (std::size_t i = 0; i < contestants.size(); ++i) {
                contestants[i]->stopFailChance = fail && i % 3 == 0 ? 100.0f : -1.0f;
                contestants[i]->lateStopFailChance = -1.0f;
            }
        };
        auto untilRed = [&](int red) {
            for (int frame = 0; frame < static_cast<int>(30.0 / level.dt); ++frame) {
                if (level.manager->AllFailCounter() >= red) {
                    return true;
                }
                level.engine.Frame(level.dt);
            }
            return false;
        };
        failOnTheNextRed(false);
        level.manager->allFailChance = c.allFail ? 100.0f : -1.0f;
        level.manager->GameStart();
        ASSERT_TRUE(untilRed(1));
        failOnTheNextRed(true);
        ASSERT_TRUE(untilRed(2));
        for (int i = 0; i < static_cast<int>(0.6 / level.dt) + 1; ++i) {
            level.engine.Frame(level.dt);
        }
        ASSERT_GT(level.manager->NumOfFailed(), 0);
        for (NpcController* npc : level.Contestants()) {
            if (npc->SuddenDeath() && !npc->IsDead()) {
                npc->TakeHit();
            }
        }
        ASSERT_EQ(level.manager->CurrentState(), game::GameState::Play)
            << "a marked runner's kill lost the level";
        EXPECT_EQ(level.manager->NumOfFailed(), 0);
        const game::LightState light = level.manager->CurrentLight();
        bool movedOn = false;
        for (int i = 0; i < static_cast<int>(1.5 / level.dt) && !movedOn; ++i) {
            level.engine.Frame(level.dt);
            movedOn = level.manager->BossActive() || level.manager->CurrentLight() != light;
        }
        EXPECT_TRUE(movedOn) << level.manager->NumOfFailed() << " still counted as failed";
    }
}
