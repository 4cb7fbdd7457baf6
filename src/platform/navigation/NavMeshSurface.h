#pragma once

#include <memory>

#include "platform/core/Component.h"

namespace platform {

class NavMesh;
class NavigationSystem;

// The nav mesh of a map: put it on the map's root object; it is built from the
// NavMeshSource boxes on that object and under it (active ones only).
//
// The mesh is built at the first need after the surface is switched on: the
// next navigation step, or an agent call or query before it. So a map placed
// from data (whose components wake in one batch, sources perhaps after the
// surface) is read whole, and a map put together in code may add its sources
// after the surface. Build() rebuilds at once, after sources moved.
//
// One mesh serves the scene: the surface switched on last. Switching a second
// one on replaces the first's mesh; switching it off (or destroying it) hands
// back to the one before, if still on. Agents carry over to a new mesh where
// they stand and plan their paths again; with no mesh they halt and wait.
class NavMeshSurface : public Component {
public:
    FREEZESHOT_COMPONENT(NavMeshSurface)

    float agentRadius = 0.4f;  // clearance kept from walls and obstacles
    float agentHeight = 1.8f;  // head room needed
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    // Voxel size: walls are followed to about this, and the clearance is
    // rounded up to whole voxels (0.4 keeps 0.6 here). The build time grows
    // with the square of its inverse: the 100 x 300 course of the benchmark
    // takes about 80 ms at 0.3 and 115 ms at 0.25 on a desktop; a phone is
    // slower.
    float cellSize = 0.3f;
    float cellHeight = 0.1f;
    static constexpr float kMinCellSize = 0.05f;
    static constexpr float kMinCellHeight = 0.01f;

    NavMeshSurface();
    ~NavMeshSurface() override;

    void DescribeFields(FieldVisitor& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    // Builds the mesh now from the sources as they stand. False, with an
    // error logged, when there is nothing walkable or Recast fails (the old
    // mesh is dropped then too).
    bool Build();
    bool HasMesh() const { return _mesh != nullptr; }
    int PolygonCount() const;

private:
    friend class NavigationSystem;

    NavigationSystem* System() const;

    std::shared_ptr<NavMesh> _mesh;
    bool _needsBuild = false;
    mutable NavigationSystem* _system = nullptr;
};

}  // namespace platform
