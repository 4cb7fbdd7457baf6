#include "TestCourse.h"

#include <cmath>

namespace navtest {

using namespace platform;

TestCourse::TestCourse(Vec2 floorSize, std::uint64_t seed) : engine(seed) {
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsoleLevel(LogLevel::Off);
    nav = engine.AddSystem(std::make_unique<NavigationSystem>());
    map = GetScene().CreateObject("Map");
    surface = map->AddComponent<NavMeshSurface>();
    // Voxels that divide the clearance (0.4) exactly, so the mesh's edges lie
    // where the tests say.
    surface->cellSize = 0.2f;
    AddBox(NavMeshSource::Kind::Walkable, Vec3(0.0f, -0.5f, 0.0f), Vec3(floorSize.x, 1.0f, floorSize.y));
}

GameObject* TestCourse::AddBox(NavMeshSource::Kind kind, Vec3 position, Vec3 size, float yawDegrees) {
    GameObject* box =
        GetScene().CreateObject(kind == NavMeshSource::Kind::Walkable ? "Floor" : "Obstacle", map);
    box->GetTransform().SetPosition(position);
    box->GetTransform().SetRotation(AngleAxis(yawDegrees, kUp));
    auto* source = box->AddComponent<NavMeshSource>();
    source->kind = kind;
    source->size = size;
    return box;
}

NavMeshAgent* TestCourse::AddAgent(const std::string& name, Vec3 position) {
    GameObject* object = GetScene().CreateObject(name);
    object->GetTransform().SetPosition(position);
    return object->AddComponent<NavMeshAgent>();
}

void TestCourse::Run(int frames) {
    for (int i = 0; i < frames; ++i) {
        engine.Frame(kStep);
    }
}

int TestCourse::RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 1; i <= maxFrames; ++i) {
        engine.Frame(kStep);
        if (done()) {
            return i;
        }
    }
    return -1;
}

bool InsideFootprint(const GameObject& box, Vec3 point, float margin) {
    const Vec3 local = box.GetTransform().InverseTransformPoint(point);
    const Vec3 half = box.GetComponent<NavMeshSource>()->size * 0.5f;
    return std::abs(local.x) < half.x + margin && std::abs(local.z) < half.z + margin;
}

float PathLength(const std::vector<Vec3>& corners) {
    float length = 0.0f;
    for (size_t i = 1; i < corners.size(); ++i) {
        length += glm::length(corners[i] - corners[i - 1]);
    }
    return length;
}

}  // namespace navtest
