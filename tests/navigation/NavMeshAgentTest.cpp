#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "TestCourse.h"

using namespace platform;
using navtest::TestCourse;

namespace {

using Kind = NavMeshSource::Kind;

float Planar(Vec3 a, Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

int CountMentions(const Log& log, const std::string& name) {
    int count = 0;
    for (const Log::Line& line : log.Captured()) {
        if (line.level >= LogLevel::Warning && line.text.find("'" + name + "'") != std::string::npos) {
            ++count;
        }
    }
    return count;
}

struct DetourCase {
    const char* name;
    float wallYaw;
};

class AgentAroundWall : public ::testing::TestWithParam<DetourCase> {};

// A wall across the straight line: the agent must walk round its end, keep
// out of its footprint (rotated with it) and still arrive.
TEST_P(AgentAroundWall, ArrivesByALongerWayNeverEnteringTheWall) {
    TestCourse course;
    GameObject* wall =
        course.AddBox(Kind::Obstacle, Vec3(0.0f, 1.0f, 0.0f), Vec3(24.0f, 2.0f, 1.0f), GetParam().wallYaw);
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, -12.0f));
    const Vec3 goal(0.0f, 0.0f, 12.0f);
    ASSERT_TRUE(agent->SetDestination(goal));

    float walked = 0.0f;
    Vec3 last = agent->GetTransform().Position();
    const int frames = course.RunUntil(
        [&] {
            const Vec3 now = agent->GetTransform().Position();
            walked += glm::length(now - last);
            last = now;
            EXPECT_FALSE(navtest::InsideFootprint(*wall, now, 0.2f)) << "at " << now.x << ", " << now.z;
            return !agent->HasPath();
        },
        60 * 30);
    ASSERT_GT(frames, 0) << "never arrived";
    EXPECT_LT(Planar(agent->GetTransform().Position(), goal), 0.1f);
    EXPECT_GT(walked, 24.0f + 4.0f);  // straight line 24; round a 12-unit half-wall, much more
    EXPECT_LT(walked, 24.0f * 2.5f);  // but not lost
}

INSTANTIATE_TEST_SUITE_P(Walls, AgentAroundWall,
                         ::testing::Values(DetourCase{"Straight", 0.0f}, DetourCase{"Turned", 35.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs an agent for a second toward a far goal, then switches it off.
TEST(NavMeshAgent, SwitchedOffHaltsAtOnceAndWaitsForANewDestination) {
    TestCourse course;
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, -25.0f));
    ASSERT_TRUE(agent->SetDestination(Vec3(0.0f, 0.0f, 25.0f)));
    course.Run(60);
    ASSERT_GT(glm::length(agent->Velocity()), 1.0f) << "should be running before the red light";

    agent->SetEnabled(false);
    const Vec3 stoppedAt = agent->GetTransform().Position();
    const Quat facing = agent->GetTransform().Rotation();
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
    EXPECT_FALSE(agent->HasPath());
    course.Run(30);
    EXPECT_EQ(agent->GetTransform().Position(), stoppedAt);
    EXPECT_EQ(agent->GetTransform().Rotation(), facing);
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
    EXPECT_FALSE(agent->SetDestination(Vec3(0.0f, 0.0f, 25.0f))) << "an agent switched off takes no orders";

    agent->SetEnabled(true);
    course.Run(30);
    EXPECT_EQ(agent->GetTransform().Position(), stoppedAt)
        << "green light alone must not restart the old run";
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));

    ASSERT_TRUE(agent->SetDestination(Vec3(0.0f, 0.0f, 25.0f)));
    course.Run(60);
    EXPECT_GT(agent->GetTransform().Position().z, stoppedAt.z + 1.0f);
}

// A frozen contestant is in the way of a runner: the runner goes round it,
// and the frozen one is not shoved off its spot.
TEST(NavMeshAgent, SwitchedOffAgentIsAnObstacleThatStaysPut) {
    TestCourse course;
    NavMeshAgent* frozen = course.AddAgent("Frozen", Vec3(0.0f, 0.0f, 0.0f));
    NavMeshAgent* runner = course.AddAgent("Runner", Vec3(0.05f, 0.0f, -10.0f));
    course.Run(1);
    frozen->SetEnabled(false);
    const Vec3 spot = frozen->GetTransform().Position();
    ASSERT_TRUE(runner->SetDestination(Vec3(0.05f, 0.0f, 10.0f)));

    float closest = 1e9f;
    ASSERT_GT(course.RunUntil(
                  [&] {
                      closest = std::min(closest, Planar(runner->GetTransform().Position(), spot));
                      return !runner->HasPath();
                  },
                  60 * 20),
              0);
    EXPECT_EQ(frozen->GetTransform().Position(), spot);
    EXPECT_GT(closest, 0.6f) << "radii 0.4 + 0.4: the runner went through the frozen agent";
}

struct FrozenRowCase {
    const char* name;
    bool avoidOthers;
    bool arrives;
};

class ThroughAFrozenRow : public ::testing::TestWithParam<FrozenRowCase> {};

// A row of switched-off agents closed across a narrow course, shoulder to
// shoulder: a runner that minds others is held behind it for good, one that
// runs as if alone goes through to its destination. Nobody in the row moves.
TEST_P(ThroughAFrozenRow, OnlyARunnerThatRunsAsIfAloneGetsThrough) {
    TestCourse course(Vec2(6.0f, 30.0f));
    std::vector<NavMeshAgent*> row;
    for (float x = -2.4f; x <= 2.41f; x += 0.6f) {
        row.push_back(course.AddAgent("Frozen", Vec3(x, 0.0f, 0.0f)));
    }
    NavMeshAgent* runner = course.AddAgent("Runner", Vec3(0.3f, 0.0f, -10.0f));
    runner->avoidOthers = GetParam().avoidOthers;
    course.Run(1);
    std::vector<Vec3> spots;
    for (NavMeshAgent* agent : row) {
        agent->SetEnabled(false);
        spots.push_back(agent->GetTransform().Position());
    }
    const Vec3 goal(0.3f, 0.0f, 10.0f);
    ASSERT_TRUE(runner->SetDestination(goal));

    const int frames = course.RunUntil([&] { return !runner->HasPath(); }, 60 * 30);
    if (GetParam().arrives) {
        ASSERT_GT(frames, 0) << "never arrived";
        EXPECT_LT(Planar(runner->GetTransform().Position(), goal), 0.1f);
    } else {
        EXPECT_LT(runner->GetTransform().Position().z, 0.0f) << "got through the row";
    }
    for (size_t i = 0; i < row.size(); ++i) {
        EXPECT_EQ(row[i]->GetTransform().Position(), spots[i]) << "agent " << i << " of the row was moved";
    }
}

INSTANTIATE_TEST_SUITE_P(Runners, ThroughAFrozenRow,
                         ::testing::Values(FrozenRowCase{"MindingOthers", true, false},
                                           FrozenRowCase{"AsIfAlone", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

struct OffMeshGoal {
    const char* name;
    Vec3 goal;
    Vec3 expected;  // the nearest point the agent can reach
};

class DestinationOffMesh : public ::testing::TestWithParam<OffMeshGoal> {};

// Floor z in [-30, 30], eroded by the agent radius 0.4; an island floor
// beyond a gap; a block on the floor.
TEST_P(DestinationOffMesh, AgentEndsAtTheNearestReachablePoint) {
    TestCourse course;
    course.AddBox(Kind::Walkable, Vec3(0.0f, -0.5f, 40.0f), Vec3(10.0f, 1.0f, 10.0f));
    course.AddBox(Kind::Obstacle, Vec3(10.0f, 1.0f, 0.0f), Vec3(6.0f, 2.0f, 6.0f));
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, 0.0f));
    ASSERT_TRUE(agent->SetDestination(GetParam().goal));
    ASSERT_GT(course.RunUntil([&] { return !agent->HasPath(); }, 60 * 30), 0) << "never arrived";
    EXPECT_LT(Planar(agent->GetTransform().Position(), GetParam().expected), 0.3f)
        << "ended at " << agent->GetTransform().Position().x << ", " << agent->GetTransform().Position().z;
}

INSTANTIATE_TEST_SUITE_P(
    Goals, DestinationOffMesh,
    ::testing::Values(OffMeshGoal{"PastTheFarEnd", Vec3(3.0f, 0.0f, 100.0f), Vec3(3.0f, 0.0f, 29.6f)},
                      OffMeshGoal{"HighAboveTheFloor", Vec3(-5.0f, 30.0f, 5.0f), Vec3(-5.0f, 0.0f, 5.0f)},
                      OffMeshGoal{"InsideABlock", Vec3(12.0f, 1.0f, 0.5f), Vec3(13.4f, 0.0f, 0.5f)},
                      OffMeshGoal{"OnAnIslandBeyondAGap", Vec3(0.0f, 0.0f, 40.0f), Vec3(0.0f, 0.0f, 29.6f)}),
    [](const auto& info) { return std::string(info.param.name); });

struct OffMeshStart {
    const char* name;
    Vec3 position;
};

class PlacedOffMesh : public ::testing::TestWithParam<OffMeshStart> {};

TEST_P(PlacedOffMesh, IsReportedOnceAndStaysWhereItIs) {
    TestCourse course;
    course.AddBox(Kind::Obstacle, Vec3(10.0f, 1.0f, 0.0f), Vec3(6.0f, 2.0f, 6.0f));
    NavMeshAgent* agent = course.AddAgent("Lost", GetParam().position);
    EXPECT_FALSE(agent->SetDestination(Vec3(0.0f, 0.0f, 20.0f)));
    course.Run(120);
    EXPECT_FALSE(agent->SetDestination(Vec3(0.0f, 0.0f, 20.0f)));
    EXPECT_EQ(agent->GetTransform().Position(), GetParam().position);
    EXPECT_FALSE(agent->IsOnNavMesh());
    EXPECT_EQ(CountMentions(course.engine.GetLog(), "Lost"), 1);

    // Put back on the mesh, it runs as any other.
    EXPECT_TRUE(agent->Warp(Vec3(0.0f, 0.0f, 0.0f)));
    EXPECT_TRUE(agent->SetDestination(Vec3(0.0f, 0.0f, 20.0f)));
    course.Run(60);
    EXPECT_GT(agent->GetTransform().Position().z, 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Starts, PlacedOffMesh,
                         ::testing::Values(OffMeshStart{"FarOutside", Vec3(200.0f, 0.0f, 0.0f)},
                                           OffMeshStart{"InsideABlock", Vec3(10.0f, 0.0f, 0.0f)},
                                           OffMeshStart{"HighAbove", Vec3(0.0f, 20.0f, 0.0f)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(NavMeshAgent, StoppingDistanceAndStopKeepTheirPromises) {
    TestCourse course;
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, -10.0f));
    agent->stoppingDistance = 2.0f;
    const Vec3 goal(0.0f, 0.0f, 10.0f);
    ASSERT_TRUE(agent->SetDestination(goal));
    course.Run(60);
    const float before = agent->RemainingDistance();
    EXPECT_NEAR(before, Planar(agent->GetTransform().Position(), goal), 0.05f);

    agent->SetIsStopped(true);
    course.Run(60);
    EXPECT_TRUE(agent->HasPath()) << "a stopped agent keeps its destination";
    EXPECT_EQ(agent->Velocity(), Vec3(0.0f));
    const Vec3 held = agent->GetTransform().Position();
    course.Run(10);
    EXPECT_EQ(agent->GetTransform().Position(), held);

    agent->SetIsStopped(false);
    ASSERT_GT(course.RunUntil([&] { return !agent->HasPath(); }, 60 * 20), 0);
    const float left = Planar(agent->GetTransform().Position(), goal);
    EXPECT_LE(left, 2.05f);
    EXPECT_GT(left, 1.0f) << "stopped well short, as asked (it slows down over a little way)";
}

TEST(NavMeshAgent, FacesTheWayItRuns) {
    TestCourse course;
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, 0.0f));
    agent->angularSpeed = 0.0f;  // at once
    ASSERT_TRUE(agent->SetDestination(Vec3(15.0f, 0.0f, 0.0f)));
    course.Run(60);
    const Vec3 forward = agent->GetTransform().Forward();
    EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-6f);

    // A right turn, from +x to about -z, at 90 degrees a second: half a
    // second turns it 45 degrees at most, but it does turn.
    agent->angularSpeed = 90.0f;
    const Vec3 at = agent->GetTransform().Position();
    ASSERT_TRUE(agent->SetDestination(Vec3(at.x + 1.0f, 0.0f, -25.0f)));
    course.Run(30);
    const Vec3 turned = agent->GetTransform().Forward();
    EXPECT_GT(turned.x, std::cos(glm::radians(45.0f)) - 1e-3f);
    EXPECT_LT(turned.z, -0.3f);
}

// A run far longer than one leg of the crowd's planning: the agent arrives,
// and the distance left falls steadily all the way (no jumps as legs hand over).
TEST(NavMeshAgent, LongRunArrivesWithRemainingDistanceFallingSteadily) {
    TestCourse course({30.0f, 260.0f});
    course.AddBox(Kind::Obstacle, Vec3(3.0f, 1.0f, -40.0f), Vec3(20.0f, 2.0f, 1.0f));
    course.AddBox(Kind::Obstacle, Vec3(-3.0f, 1.0f, 60.0f), Vec3(20.0f, 2.0f, 1.0f), 10.0f);
    NavMeshAgent* agent = course.AddAgent("Runner", Vec3(0.0f, 0.0f, -125.0f));
    agent->speed = 10.0f;
    const Vec3 goal(0.0f, 0.0f, 125.0f);
    ASSERT_TRUE(agent->SetDestination(goal));
    const float planned = navtest::PathLength(course.Nav().FindPath(agent->GetTransform().Position(), goal));
    EXPECT_NEAR(agent->RemainingDistance(), planned, 0.5f);
    float previous = agent->RemainingDistance();
    float worstRise = 0.0f;
    ASSERT_GT(course.RunUntil(
                  [&] {
                      const float now = agent->RemainingDistance();
                      worstRise = std::max(worstRise, now - previous);
                      previous = now;
                      return !agent->HasPath();
                  },
                  60 * 60),
              0);
    EXPECT_LT(worstRise, 0.5f);  // a new leg may plan round a corner a little differently
    EXPECT_LT(Planar(agent->GetTransform().Position(), goal), 0.1f);
}

// Two engines, same scene built the same way: every agent stands in the very
// same place after a crowded run past obstacles (crowd growth included).
TEST(NavigationSystem, SameSceneGivesTheSamePositions) {
    auto run = [](std::vector<Vec3>& out) {
        TestCourse course({60.0f, 80.0f});
        CrowdSettings settings;
        settings.initialCapacity = 8;
        course.Nav().SetCrowdSettings(settings);
        course.AddBox(Kind::Obstacle, Vec3(-8.0f, 1.0f, 0.0f), Vec3(10.0f, 2.0f, 2.0f), 20.0f);
        course.AddBox(Kind::Obstacle, Vec3(9.0f, 1.0f, 10.0f), Vec3(4.0f, 2.0f, 4.0f));
        std::vector<NavMeshAgent*> agents;
        auto add = [&](int count) {
            for (int n = 0; n < count; ++n) {
                const int i = static_cast<int>(agents.size());
                agents.push_back(course.AddAgent("Runner " + std::to_string(i),
                                                 Vec3(-10.0f + static_cast<float>(i % 10) * 2.0f, 0.0f,
                                                      -30.0f + static_cast<float>(i / 10) * 2.0f)));
            }
        };
        // A second wave joins a running crowd too small for it.
        add(10);
        course.Run(1);
        add(30);
        course.Run(1);
        for (NavMeshAgent* agent : agents) {
            EXPECT_TRUE(agent->SetDestination(Vec3(0.0f, 0.0f, 35.0f)));
        }
        course.Run(900);
        for (NavMeshAgent* agent : agents) {
            out.push_back(agent->GetTransform().Position());
        }
    };
    std::vector<Vec3> first;
    std::vector<Vec3> second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i], second[i]) << "agent " << i;
        EXPECT_GT(first[i].z, 0.0f) << "agent " << i << " did not get far";
    }
}

}  // namespace
