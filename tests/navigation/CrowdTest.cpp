#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestCourse.h"

using namespace platform;
using navtest::TestCourse;

namespace {

// Runners shoulder to shoulder, a metre apart, `abreast` to a row.
std::vector<NavMeshAgent*> Block(TestCourse& course, int count, int abreast, float spacing) {
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < count; ++i) {
        const Vec3 at(spacing * (static_cast<float>(i % abreast) - 0.5f * static_cast<float>(abreast - 1)),
                      0.0f, -24.0f + spacing * static_cast<float>(i / abreast));
        NavMeshAgent* agent = course.AddAgent("Runner " + std::to_string(i), at);
        agent->radius = 0.35f;
        agent->speed = 3.0f + 0.1f * static_cast<float>(i % 5);
        agent->acceleration = 12.0f;
        agents.push_back(agent);
    }
    return agents;
}

// Each to a spot of its own at the far end, in lanes 6 m apart.
void SendDownLanes(const std::vector<NavMeshAgent*>& agents, int abreast) {
    for (size_t i = 0; i < agents.size(); ++i) {
        const float lane = 6.0f * (static_cast<float>(static_cast<int>(i) % abreast) - 0.5f * (abreast - 1));
        ASSERT_TRUE(
            agents[i]->SetDestination(Vec3(lane, 0.0f, 24.0f - 1.5f * static_cast<float>(i / abreast))));
    }
}

// A block starts out as a crush (cheaper avoidance), leaves it once it has
// spread into lanes, gets through whole, and does so the same way every run.
TEST(Crowd, ABlockSteersAsACrushUntilItSpreadsAndAllOfItArrives) {
    constexpr int kAbreast = 6;
    auto run = [](std::vector<Vec3>& at) {
        TestCourse course({40.0f, 60.0f});
        const std::vector<NavMeshAgent*> agents = Block(course, 48, kAbreast, 1.0f);
        course.Run(1);
        SendDownLanes(agents, kAbreast);
        course.Run(10);
        EXPECT_GE(course.Nav().CrowdedAgents(), 24) << "most of a block a metre apart is in a crush";
        int fewest = course.Nav().CrowdedAgents();
        const int frames = course.RunUntil(
            [&] {
                fewest = std::min(fewest, course.Nav().CrowdedAgents());
                for (const NavMeshAgent* agent : agents) {
                    if (agent->HasPath()) {
                        return false;
                    }
                }
                return true;
            },
            60 * 40);
        EXPECT_GT(frames, 0) << "the block jammed";
        EXPECT_EQ(fewest, 0) << "spread down the lanes, nobody is in a crush";
        for (const NavMeshAgent* agent : agents) {
            at.push_back(agent->GetTransform().Position());
        }
    };
    std::vector<Vec3> first;
    std::vector<Vec3> second;
    run(first);
    run(second);
    EXPECT_EQ(first, second);
}

struct CalmCase {
    const char* name;
    int denseNeighbours;
    float spacing;
};

class CalmCrowd : public ::testing::TestWithParam<CalmCase> {};

// Switched off, the crush mode never starts; and runners a few metres apart
// are never in a crush, however many there are.
TEST_P(CalmCrowd, NobodyCountsAsInACrush) {
    const CalmCase& c = GetParam();
    TestCourse course({60.0f, 60.0f});
    CrowdSettings settings;
    settings.denseNeighbours = c.denseNeighbours;
    course.Nav().SetCrowdSettings(settings);
    const std::vector<NavMeshAgent*> agents = Block(course, 48, 8, c.spacing);
    course.Run(1);
    for (NavMeshAgent* agent : agents) {
        ASSERT_TRUE(agent->SetDestination(agent->GetTransform().Position() + Vec3(0.0f, 0.0f, 20.0f)));
    }
    for (int frame = 0; frame < 120; ++frame) {
        course.Run(1);
        ASSERT_EQ(course.Nav().CrowdedAgents(), 0) << "frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, CalmCrowd,
                         ::testing::Values(CalmCase{"SwitchedOff", 0, 1.0f}, CalmCase{"SpreadOut", 4, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
