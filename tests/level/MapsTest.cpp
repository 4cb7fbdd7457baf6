#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include <gtest/gtest.h>

#include "level/EnvironmentManager.h"
#include "level/GameComponents.h"
#include "level/MapInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/prefs/PrefsStore.h"
#include "support/TempDir.h"

namespace {

using game::EnvironmentManager;
using game::MapInfo;

// A map with two finish points, one escape point and its scope values.
const char* kGoodMap = R"({"format": 1, "object": {"name": "Map", "components": [
    {"type": "MapInfo", "fields": {"mainGunFOV": 12.5, "secondaryGunFOV": 30,
      "finishDestinations": ["Map/FinishA", "Map/FinishB"], "backEscapeDestinations": ["Map/Back"]}}],
  "children": [
    {"name": "FinishA", "transform": {"position": [-5, 0, 80]}},
    {"name": "FinishB", "transform": {"position": [5, 0, 80]}},
    {"name": "Back", "transform": {"position": [0, 0, -10]}},
    {"name": "FinishLine", "transform": {"position": [0, 0, 75]}}]}})";

// A template file around one object.
std::string Template(const std::string& object) {
    return R"({"format": 1, "object": )" + object + "}";
}

struct MapLevel {
    MapLevel() : scene(engine.ActiveScene()) {
        game::RegisterLevelComponents();
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
        engine.AddSystem(std::make_unique<platform::Assets>(assets.Path()));
        platform::GameObject* object = scene.CreateObject("Environment");
        object->GetTransform().SetPosition(platform::Vec3(3.0f, 1.0f, -2.0f));
        environment = object->AddComponent<EnvironmentManager>();
    }
    std::vector<std::string> Lines() {
        std::vector<std::string> lines;
        for (const auto& line : engine.GetLog().Captured()) {
            lines.push_back(line.text);
        }
        return lines;
    }
    bool Logged(const std::string& part) {
        for (const auto& line : Lines()) {
            if (line.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    testing_support::TempDir assets;
    platform::Engine engine;
    platform::Scene& scene;
    EnvironmentManager* environment = nullptr;
};

TEST(MapsTest, TheSavedMapIsPlacedAtTheOriginUnderTheManager) {
    MapLevel level;
    level.assets.Write("Maps/Map_2.json", kGoodMap);
    level.engine.GetPrefs().SetInt("currentMap", 2);
    level.environment->Init();
    platform::GameObject* map = level.environment->PlacedMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTransform().Parent(), &level.environment->GetTransform());
    EXPECT_EQ(map->GetTransform().Position(), platform::Vec3(0.0f));
    EXPECT_EQ(level.environment->currentMap, "Maps/Map_2");
    EXPECT_EQ(level.environment->GetMainGunScopeFOV(), 12.5f);
    EXPECT_EQ(level.environment->GetSecondaryGunScopeFOV(), 30.0f);
    EXPECT_EQ(level.Lines(), std::vector<std::string>{});
}

TEST(MapsTest, AFreshStoreLoadsMapZero) {
    MapLevel level;
    level.assets.Write("Maps/Map_0.json", kGoodMap);
    level.environment->Init();
    EXPECT_EQ(level.environment->currentMap, "Maps/Map_0");
}

TEST(MapsTest, MapsRunFromZeroToFiveThenFromOneAgain) {
    MapLevel level;
    std::vector<int> order;
    for (int i = 0; i < 13; ++i) {
        order.push_back(level.engine.GetPrefs().GetInt("currentMap"));
        level.environment->NextMap();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 1, 2, 3, 4, 5, 1, 2}));
}

TEST(MapsTest, NextMapFromOutOfRangeNumbers) {
    struct Case {
        int saved;
        int next;
    };
    for (const Case c : {Case{5, 1}, Case{6, 1}, Case{40, 1}, Case{-3, -2}, Case{-1, 0}, Case{4, 5}}) {
        SCOPED_TRACE(c.saved);
        MapLevel level;
        level.engine.GetPrefs().SetInt("currentMap", c.saved);
        level.environment->NextMap();
        EXPECT_EQ(level.engine.GetPrefs().GetInt("currentMap"), c.next);
        EXPECT_EQ(level.Lines(),
                  (std::vector<std::string>{"Getting next map", "Current Map : " + std::to_string(c.saved),
                                            "New Current Map : " + std::to_string(c.next)}));
    }
}

// Bad map files are reported with the file and the JSON path of the fault,
// and the level goes on without the map: nothing throws, nothing is placed.
TEST(MapsTest, ABadMapFileIsReportedAndLeavesNoMap) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {"fov of the wrong type",
         R"({"name": "Map", "components": [{"type": "MapInfo", "fields": {"mainGunFOV": "wide"}}]})",
         {"Map_1.json", "/object/components/0/fields/mainGunFOV"}},
        {"destinations of the wrong type",
         R"({"name": "Map", "components": [{"type": "MapInfo", "fields": {"finishDestinations": 4}}]})",
         {"Map_1.json", "finishDestinations"}},
        {"destination naming nothing",
         R"({"name": "Map", "components": [{"type": "MapInfo", "fields": {"finishDestinations": ["Map/Nowhere"]}}]})",
         {"Map_1.json", "finishDestinations"}},
        {"unknown field",
         R"({"name": "Map", "components": [{"type": "MapInfo", "fields": {"mainGunFov": 10}}]})",
         {"Map_1.json", "mainGunFov"}},
        {"not JSON", R"({"name": "Map", )", {"Map_1.json"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapLevel level;
        level.assets.Write("Maps/Map_1.json", Template(c.file));
        level.engine.GetPrefs().SetInt("currentMap", 1);
        const size_t objects = level.scene.Objects().size();
        EXPECT_NO_THROW(level.environment->Init());
        level.engine.Frame(1.0 / 60.0);
        EXPECT_EQ(level.environment->PlacedMap(), nullptr);
        EXPECT_EQ(level.scene.Objects().size(), objects);
        EXPECT_EQ(level.environment->currentMap, "");
        for (const auto& part : c.reported) {
            EXPECT_TRUE(level.Logged(part)) << part;
        }
        EXPECT_TRUE(level.Logged("Map_1"));
        EXPECT_TRUE(level.Logged("<color=red>Error Loading: </color><color=green>[Map]</color>"));
        EXPECT_EQ(level.environment->GetMainGunScopeFOV(), 0.0f);
    }
}

const std::string kMissingMapError = "<color=red>Error Loading: </color><color=green>[Map]</color>";

// A saved map number with no map behind it, or one whose file cannot be
// read, is logged as missing by number; then map 0 is played and saved, so
// the next launch does not meet the same empty level.
TEST(MapsTest, AMissingOrUnreadableMapIsLoggedByNumberAndMapZeroPlayed) {
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        int saved;
        // Puts what stands at the map's file; false when this run cannot set it up.
        std::function<bool(const fs::path& file)> make;
    };
    const auto nothing = [](const fs::path&) { return true; };
    const std::vector<Case> cases = {
        {"a number past the last map", 999, nothing},
        {"a negative number", -5, nothing},
        {"a map number whose file is gone", 4, nothing},
        {"a folder where the file should be", 3,
         [](const fs::path& file) { return fs::create_directories(file); }},
        {"a link to nowhere", 2,
         [](const fs::path& file) {
             fs::create_directories(file.parent_path());
             fs::create_symlink(file.parent_path() / "gone.json", file);
             return true;
         }},
        {"a file without read permission", 3,
         [](const fs::path& file) {
             std::ofstream(file) << Template(R"({"name": "Unreadable"})");
             fs::permissions(file, fs::perms::none);
             // Whoever may read anything (root) cannot be kept out this way.
             return !std::ifstream(file).good();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapLevel level;
        level.assets.Write("Maps/Map_0.json", kGoodMap);
        const fs::path file = level.assets.Path() / ("Maps/Map_" + std::to_string(c.saved) + ".json");
        if (!c.make(file)) {
            std::cout << "[ SKIPPED  ] " << c.name << ": this user reads files without read permission\n";
            continue;
        }
        level.engine.GetPrefs().SetInt("currentMap", c.saved);
        level.environment->Init();
        EXPECT_EQ(level.Lines(),
                  (std::vector<std::string>{"Map_" + std::to_string(c.saved), kMissingMapError}));
        ASSERT_NE(level.environment->PlacedMap(), nullptr);
        EXPECT_EQ(level.environment->currentMap, "Maps/Map_0");
        EXPECT_EQ(level.environment->GetMainGunScopeFOV(), 12.5f);
        EXPECT_EQ(level.engine.GetPrefs().GetInt("currentMap"), 0);
    }
}

// Without map 0 either, both are reported and the level has no map.
TEST(MapsTest, WithoutMapZeroEitherBothAreLoggedAndNoMapIsPlaced) {
    MapLevel level;
    level.engine.GetPrefs().SetInt("currentMap", 4);
    level.environment->Init();
    EXPECT_EQ(level.environment->PlacedMap(), nullptr);
    EXPECT_EQ(level.Lines(),
              (std::vector<std::string>{"Map_4", kMissingMapError, "Map_0", kMissingMapError}));
    EXPECT_EQ(level.engine.GetPrefs().GetInt("currentMap"), 0);
}

// A map that loads but lacks what a level needs says which field is missing.
TEST(MapsTest, AMapMissingItsFieldsNamesThem) {
    struct Case {
        const char* name;
        std::string file;
        std::vector<std::string> reported;
    };
    const std::vector<Case> cases = {
        {"no MapInfo",
         R"({"name": "Map"})",
         {"<color=red>Error Loading: </color><color=green>[MapInfo]</color>"}},
        {"MapInfo without fields",
         R"({"name": "Map", "components": [{"type": "MapInfo"}]})",
         {"Maps/Map_1: MapInfo: mainGunFOV is missing or not above 0",
          "Maps/Map_1: MapInfo: secondaryGunFOV is missing or not above 0",
          "Maps/Map_1: MapInfo: finishDestinations is missing or empty",
          "Maps/Map_1: MapInfo: backEscapeDestinations is missing or empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MapLevel level;
        level.assets.Write("Maps/Map_1.json", Template(c.file));
        level.engine.GetPrefs().SetInt("currentMap", 1);
        level.environment->Init();
        EXPECT_NE(level.environment->PlacedMap(), nullptr);
        EXPECT_EQ(level.Lines(), c.reported);
        EXPECT_EQ(level.environment->GetMainGunScopeFOV(), 0.0f);
    }
}

TEST(MapsTest, DestinationsAreDrawnUniformlyAndEachCallDrawsAnew) {
    MapLevel level;
    level.assets.Write("Maps/Map_0.json", kGoodMap);
    level.environment->Init();
    MapInfo* info = level.environment->GetLoadedMapInfo();
    ASSERT_NE(info, nullptr);
    std::map<std::string, int> drawn;
    constexpr int kDraws = 2000;
    for (int i = 0; i < kDraws; ++i) {
        drawn[info->GetRandomFinishDestination()->GetGameObject().Name()] += 1;
        EXPECT_EQ(info->GetRandomEscapeDestination()->GetGameObject().Name(), "Back");
    }
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_NEAR(drawn["FinishA"], kDraws / 2, 4.0 * std::sqrt(kDraws / 4.0));
    EXPECT_EQ(info->GetRandomFinishDestination()->Position().z, 80.0f);
}

TEST(MapsTest, AnEmptyDestinationListAnswersTheMapRoot) {
    MapLevel level;
    platform::GameObject* map = level.scene.CreateObject("Map");
    auto* info = map->AddComponent<MapInfo>();
    EXPECT_EQ(info->GetRandomFinishDestination(), &map->GetTransform());
    platform::GameObject* gone = level.scene.CreateObject("Gone");
    info->backEscapeDestinations.emplace_back(gone);
    level.scene.Destroy(gone);
    level.engine.Frame(1.0 / 60.0);
    EXPECT_EQ(info->GetRandomEscapeDestination(), &map->GetTransform());
}

}  // namespace
