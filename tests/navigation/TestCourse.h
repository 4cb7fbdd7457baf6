#pragma once

#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"
#include "platform/navigation/NavigationSystem.h"

namespace navtest {

// An engine with a navigation system and a map: a floor plate with its top at
// y = 0, centred on the origin, to which a test adds boxes and agents. Walls
// keep agents 0.4 off (their radius).
class TestCourse {
public:
    static constexpr float kStep = 1.0f / 60.0f;

    explicit TestCourse(platform::Vec2 floorSize = {40.0f, 60.0f}, std::uint64_t seed = 1);

    platform::Scene& GetScene() { return engine.ActiveScene(); }
    platform::NavigationSystem& Nav() { return *nav; }

    platform::GameObject* AddBox(platform::NavMeshSource::Kind kind, platform::Vec3 position,
                                 platform::Vec3 size, float yawDegrees = 0.0f);
    platform::NavMeshAgent* AddAgent(const std::string& name, platform::Vec3 position);

    void Run(int frames);
    // Frames run until `done` held (checked after each), or -1 after `maxFrames`.
    int RunUntil(const std::function<bool()>& done, int maxFrames);

    platform::Engine engine;
    platform::NavigationSystem* nav;
    platform::GameObject* map;
    platform::NavMeshSurface* surface;
};

// True when `point` lies inside `box`'s footprint grown by `margin` (in the
// box's own frame, so rotated boxes count as rotated).
bool InsideFootprint(const platform::GameObject& box, platform::Vec3 point, float margin = 0.0f);

float PathLength(const std::vector<platform::Vec3>& corners);

}  // namespace navtest
