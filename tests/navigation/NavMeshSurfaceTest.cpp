#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "RaceCourse.h"
#include "TestCourse.h"
#include "platform/core/JsonFields.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"
#include "platform/navigation/NavigationComponents.h"

using namespace platform;
using navtest::TestCourse;

namespace {

using Kind = NavMeshSource::Kind;

// True when some point along the path lies inside the box's footprint grown by `margin`.
bool PathEnters(const std::vector<Vec3>& corners, const GameObject& box, float margin) {
    for (size_t i = 1; i < corners.size(); ++i) {
        const float length = glm::length(corners[i] - corners[i - 1]);
        const int steps = static_cast<int>(length / 0.05f) + 1;
        for (int s = 0; s <= steps; ++s) {
            const Vec3 p =
                glm::mix(corners[i - 1], corners[i], static_cast<float>(s) / static_cast<float>(steps));
            if (navtest::InsideFootprint(box, p, margin)) {
                return true;
            }
        }
    }
    return false;
}

struct ObstacleCase {
    const char* name;
    Vec3 position;
    Vec3 size;
    float yaw;
    bool blocks;  // false: hung higher than an agent, the floor under it stays open
};

class ObstacleFootprint : public ::testing::TestWithParam<ObstacleCase> {};

// A path straight through the obstacle's centre, from 10 in front to 10 behind.
TEST_P(ObstacleFootprint, IsCutOutOfTheFloorAndPathsGoRound) {
    const ObstacleCase& c = GetParam();
    TestCourse course;
    GameObject* box = course.AddBox(Kind::Obstacle, c.position, c.size, c.yaw);
    const Vec3 centre(c.position.x, 0.0f, c.position.z);
    const Vec3 from = centre + Vec3(0.0f, 0.0f, -10.0f);
    const Vec3 to = centre + Vec3(0.0f, 0.0f, 10.0f);
    const std::vector<Vec3> path = course.Nav().FindPath(from, to);
    ASSERT_GE(path.size(), 2u);
    EXPECT_LT(glm::length(path.back() - to), 0.2f);
    if (c.blocks) {
        EXPECT_FALSE(course.Nav().SamplePosition(centre, 0.3f).has_value()) << "the floor inside is walkable";
        EXPECT_GT(navtest::PathLength(path), 20.5f);
        EXPECT_FALSE(PathEnters(path, *box, 0.1f));
    } else {
        EXPECT_TRUE(course.Nav().SamplePosition(centre, 0.3f).has_value());
        EXPECT_NEAR(navtest::PathLength(path), 20.0f, 0.2f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, ObstacleFootprint,
    ::testing::Values(
        ObstacleCase{"SolidBlock", Vec3(0.0f, 1.0f, 0.0f), Vec3(8.0f, 2.0f, 8.0f), 0.0f, true},
        ObstacleCase{"TurnedBlock", Vec3(3.0f, 1.0f, 2.0f), Vec3(8.0f, 2.0f, 3.0f), 45.0f, true},
        // Thinner than a voxel: only its rasterised walls stop agents.
        ObstacleCase{"ThinWall", Vec3(0.0f, 1.5f, 0.0f), Vec3(16.0f, 3.0f, 0.1f), 0.0f, true},
        ObstacleCase{"TallerThanTheWorld", Vec3(0.0f, 10.0f, 0.0f), Vec3(4.0f, 20.0f, 4.0f), 10.0f, true},
        ObstacleCase{"HungBeam", Vec3(0.0f, 3.0f, 0.0f), Vec3(8.0f, 0.5f, 2.0f), 0.0f, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A wide course at the shipped voxel size: the mesh is cut into blocks and
// strips, and neither may leave holes, nor send plans off their lanes (the
// search costs polygons by the midpoints of their edges, which on long
// polygons lie far from any lane).
TEST(NavMeshSurface, WideCourseHasNoHolesAndPlansRunDownTheLanes) {
    TestCourse course({100.0f, 300.0f});
    course.surface->cellSize = 0.3f;
    std::vector<GameObject*> obstacles;
    for (const navtest::CourseBox& box : navtest::kCourseObstacles) {
        obstacles.push_back(course.AddBox(Kind::Obstacle, box.position, box.size, box.yaw));
    }
    // Clear of every obstacle and edge by more than the clearance and a voxel.
    for (float x = -47.0f; x <= 47.0f; x += 3.0f) {
        for (float z = -148.0f; z <= 148.0f; z += 3.0f) {
            const Vec3 p(x, 0.0f, z);
            const bool clear = std::none_of(obstacles.begin(), obstacles.end(), [&](GameObject* o) {
                return navtest::InsideFootprint(*o, p, 1.2f);
            });
            if (clear) {
                EXPECT_TRUE(course.Nav().SamplePosition(p, 0.2f).has_value()) << "hole at " << x << ", " << z;
            }
        }
    }
    for (float lane : {-40.0f, -33.3f, -26.7f, -20.0f, -13.3f, 0.0f, 20.0f, 40.0f}) {
        const std::vector<Vec3> path =
            course.Nav().FindPath(Vec3(lane, 0.0f, -145.0f), Vec3(lane, 0.0f, 145.0f));
        ASSERT_GE(path.size(), 2u) << "lane " << lane;
        // Rounding one obstacle in the lane costs well under two units.
        EXPECT_LT(navtest::PathLength(path), 292.0f) << "lane " << lane;
    }
}

// The way a level places a map: one data batch, the surface woken before the
// sources under it and before the agent beside it.
TEST(NavMeshSurface, MapFromDataIsBuiltWholeAndItsAgentsJoinOnTheFirstStep) {
    RegisterNavigationComponents();
    Engine engine;
    engine.GetLog().SetConsoleLevel(LogLevel::Off);
    auto* nav = engine.AddSystem(std::make_unique<NavigationSystem>());
    Resources resources("/nonexistent");
    ObjectBuilder(engine.ActiveScene(), resources)
        .LoadScene(nlohmann::json::parse(R"({"format": 1, "objects": [
        {"name": "Map", "components": [{"type": "NavMeshSurface", "fields": {"agentRadius": 0.5}}], "children": [
            {"name": "Floor", "transform": {"position": [0, -0.5, 0]},
             "components": [{"type": "NavMeshSource", "fields": {"kind": "walkable", "size": [40, 1, 60]}}]},
            {"name": "Wall", "transform": {"position": [0, 1, 0], "rotation": [0, 30, 0]},
             "components": [{"type": "NavMeshSource", "fields": {"kind": "obstacle", "size": [24, 2, 1]}}]}]},
        {"name": "Runner", "transform": {"position": [0, 0, -12]},
         "components": [{"type": "NavMeshAgent", "fields": {"speed": 5, "radius": 0.5}}]}]})"),
                   "map.json");
    auto* agent = engine.ActiveScene().Find("Runner")->GetComponent<NavMeshAgent>();
    ASSERT_NE(agent, nullptr);
    EXPECT_FLOAT_EQ(agent->speed, 5.0f);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(agent->IsOnNavMesh());
    const std::vector<Vec3> path = nav->FindPath(Vec3(0.0f, 0.0f, -12.0f), Vec3(0.0f, 0.0f, 12.0f));
    EXPECT_FALSE(PathEnters(path, *engine.ActiveScene().Find("Wall"), 0.2f));
    EXPECT_GT(navtest::PathLength(path), 26.0f);
}

TEST(NavMeshSurface, LatestSurfaceServesAndHandsBackWhenSwitchedOff) {
    TestCourse course;
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, -20.0f));
    ASSERT_TRUE(agent->SetDestination(Vec3(0.0f, 0.0f, 20.0f)));
    course.Run(30);

    GameObject* other = course.GetScene().CreateObject("Other Map");
    auto* otherSurface = other->AddComponent<NavMeshSurface>();
    auto* plate = course.GetScene().CreateObject("Plate", other)->AddComponent<NavMeshSource>();
    plate->GetTransform().SetPosition(Vec3(100.0f, -0.5f, 0.0f));
    plate->size = Vec3(20.0f, 1.0f, 20.0f);
    course.Run(1);
    EXPECT_TRUE(otherSurface->HasMesh());
    EXPECT_TRUE(course.Nav().SamplePosition(Vec3(100.0f, 0.0f, 0.0f), 1.0f).has_value());
    EXPECT_FALSE(course.Nav().SamplePosition(Vec3(0.0f, 0.0f, 0.0f), 1.0f).has_value());
    // Not on the new mesh: the runner halts where it was.
    const Vec3 halted = agent->GetTransform().Position();
    course.Run(10);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(agent->GetTransform().Position(), halted);
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));

    otherSurface->SetEnabled(false);
    EXPECT_FALSE(otherSurface->HasMesh());
    // Back on the first map, the runner picks up its run.
    ASSERT_GT(course.RunUntil([&] { return !agent->HasPath(); }, 60 * 20), 0);
    EXPECT_LT(
        glm::length(agent->GetTransform().Position() - Vec3(0.0f, agent->GetTransform().Position().y, 20.0f)),
        0.1f);
}

TEST(NavMeshSurface, DestroyedWithItsMapAgentsHalt) {
    TestCourse course;
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, -20.0f));
    ASSERT_TRUE(agent->SetDestination(Vec3(0.0f, 0.0f, 20.0f)));
    course.Run(30);
    course.GetScene().Destroy(course.map);
    course.Run(1);
    const Vec3 halted = agent->GetTransform().Position();
    course.Run(10);
    EXPECT_FALSE(course.Nav().HasNavMesh());
    EXPECT_EQ(agent->GetTransform().Position(), halted);
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
    EXPECT_FALSE(agent->SetDestination(Vec3(0.0f, 0.0f, 20.0f)));
}

TEST(NavigationSystem, SceneChangeLeavesNothingOfTheOldScene) {
    TestCourse course;
    NavMeshAgent* old = course.AddAgent("Old Runner", Vec3(0.0f, 0.0f, -20.0f));
    ASSERT_TRUE(old->SetDestination(Vec3(0.0f, 0.0f, 20.0f)));
    course.Run(10);
    course.engine.Scenes().RegisterScene(1, "Next", [](Scene& scene) {
        GameObject* map = scene.CreateObject("Next Map");
        map->AddComponent<NavMeshSurface>();
        auto* plate = scene.CreateObject("Plate", map)->AddComponent<NavMeshSource>();
        plate->GetTransform().SetPosition(Vec3(100.0f, -0.5f, 0.0f));
        plate->size = Vec3(20.0f, 1.0f, 20.0f);
        scene.CreateObject("Runner")->GetTransform().SetPosition(Vec3(100.0f, 0.0f, -5.0f));
        scene.Find("Runner")->AddComponent<NavMeshAgent>();
    });
    course.engine.Scenes().LoadScene(1);
    course.Run(1);
    EXPECT_FALSE(course.Nav().SamplePosition(Vec3(0.0f, 0.0f, 0.0f), 1.0f).has_value());
    auto* runner = course.GetScene().Find("Runner")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(runner->SetDestination(Vec3(100.0f, 0.0f, 5.0f)));
    ASSERT_GT(course.RunUntil([&] { return !runner->HasPath(); }, 60 * 10), 0);
    EXPECT_NEAR(runner->GetTransform().Position().z, 5.0f, 0.1f);
}

TEST(NavMeshSurface, BuildAfterMovingASourceTakesTheNewLayout) {
    TestCourse course;
    GameObject* wall = course.AddBox(Kind::Obstacle, Vec3(0.0f, 1.0f, 0.0f), Vec3(30.0f, 2.0f, 1.0f));
    const Vec3 from(0.0f, 0.0f, -10.0f);
    const Vec3 to(0.0f, 0.0f, 10.0f);
    EXPECT_GT(navtest::PathLength(course.Nav().FindPath(from, to)), 30.0f);
    wall->GetTransform().SetPosition(Vec3(0.0f, 1.0f, 25.0f));
    EXPECT_GT(navtest::PathLength(course.Nav().FindPath(from, to)), 30.0f)
        << "sources are read only when built";
    ASSERT_TRUE(course.surface->Build());
    EXPECT_NEAR(navtest::PathLength(course.Nav().FindPath(from, to)), 20.0f, 0.2f);
}

struct UnwalkableCase {
    const char* name;
    bool floor;
    bool coveringBlock;
};

class NothingWalkable : public ::testing::TestWithParam<UnwalkableCase> {};

TEST_P(NothingWalkable, IsLoggedAndLeavesNoMesh) {
    Engine engine;
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsoleLevel(LogLevel::Off);
    auto* nav = engine.AddSystem(std::make_unique<NavigationSystem>());
    GameObject* map = engine.ActiveScene().CreateObject("Bare Map");
    auto* surface = map->AddComponent<NavMeshSurface>();
    auto addBox = [&](Kind kind, Vec3 position, Vec3 size) {
        auto* source = engine.ActiveScene().CreateObject("Box", map)->AddComponent<NavMeshSource>();
        source->kind = kind;
        source->GetTransform().SetPosition(position);
        source->size = size;
    };
    if (GetParam().floor) {
        addBox(Kind::Walkable, Vec3(0.0f, -0.5f, 0.0f), Vec3(10.0f, 1.0f, 10.0f));
    }
    if (GetParam().coveringBlock) {
        addBox(Kind::Obstacle, Vec3(0.0f, 1.0f, 0.0f), Vec3(12.0f, 2.0f, 12.0f));
    }
    NavMeshAgent* agent = engine.ActiveScene().CreateObject("Runner")->AddComponent<NavMeshAgent>();
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(surface->HasMesh());
    EXPECT_FALSE(nav->HasNavMesh());
    EXPECT_FALSE(agent->SetDestination(Vec3(1.0f, 0.0f, 1.0f)));
    int errors = 0;
    for (const Log::Line& line : engine.GetLog().Captured()) {
        errors += line.level == LogLevel::Error && line.text.find("'Bare Map'") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(errors, 1);
}

INSTANTIATE_TEST_SUITE_P(Maps, NothingWalkable,
                         ::testing::Values(UnwalkableCase{"NoSources", false, false},
                                           UnwalkableCase{"OnlyAnObstacle", false, true},
                                           UnwalkableCase{"FloorUnderABlock", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A cell too small is refused as the file is read; a grid too large for the
// map's extent (a fine cell on a big floor, a floor of absurd size) is
// refused by the build, never allocated, and is bad data all the same.
TEST(NavMeshSurface, AGridBeyondItsLimitIsRefusedNotBuilt) {
    RegisterNavigationComponents();
    struct Case {
        const char* surfaceFields;
        const char* floorSize;
        const char* expected;  // a piece of the refusal (load) or the logged error (build)
    };
    const Case cases[] = {
        {R"({"cellSize": 0.001})", "[40, 1, 60]",
         "map.json: /objects/0/components/0/fields/cellSize: expected a number of 0.05 or more, got 0.001"},
        {R"({"cellHeight": 2.5e-7})", "[40, 1, 60]",
         "map.json: /objects/0/components/0/fields/cellHeight: expected a number of 0.01 or more, got "
         "2.5e-07"},
        {R"({"cellSize": 0.05})", "[400, 1, 600]",
         "map.json: /objects/0/components/0/fields/cellSize: NavMeshSurface on 'Map' has no nav mesh: the "
         "grid would be 8000 x 12000 cells, more than the limit of 4000000"},
        {R"({})", "[1e7, 1, 1e7]", "cells, more than the limit of 4000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Engine engine;
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(LogLevel::Off);
        engine.AddSystem(std::make_unique<NavigationSystem>());
        Resources resources("/nonexistent");
        std::string refusal;
        try {
            ObjectBuilder(engine.ActiveScene(), resources)
                .LoadScene(nlohmann::json::parse(std::string(R"({"format": 1, "objects": [
                {"name": "Map", "components": [{"type": "NavMeshSurface", "fields": )") +
                                                 c.surfaceFields + R"(}], "children": [
                    {"name": "Floor", "components": [{"type": "NavMeshSource", "fields": {"size": )" +
                                                 c.floorSize + "}}]}]}]}"),
                           "map.json");
            engine.Frame(1.0 / 60);
        } catch (const DataError& e) {
            refusal = e.what();
        }
        // Either way the program stops on it, naming the file and the field.
        const std::string failure = refusal.empty() ? engine.DataFailure().value_or("") : refusal;
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
        EXPECT_FALSE(engine.GetSystem<NavigationSystem>()->HasNavMesh());
    }
}

}  // namespace
