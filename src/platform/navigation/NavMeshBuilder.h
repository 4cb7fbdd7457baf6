#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/navigation/NavMeshBox.h"

namespace platform {

class NavMesh;

// What the mesh is built for. Agents of a larger radius than the mesh was
// eroded by may brush walls; taller ones may walk under beams they would not
// fit under.
struct NavMeshBuildSettings {
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;  // degrees
    // The voxel size: finer follows walls more closely and costs build time
    // with the square of its inverse.
    float cellSize = 0.3f;
    float cellHeight = 0.1f;
};

struct NavMeshBuildError {
    std::string text;
    // The grid was over the limit: a fault of the data (cell size against the
    // map's extent), not of the build.
    bool tooLarge = false;
};

// Runs Recast over world-space boxes and hands back one Detour tile as a mesh.
class NavMeshBuilder {
public:
    // The largest grid a build may lay over the walkable sources, in cells
    // across times cells along: memory and time grow with it, so a tiny cell
    // or a huge map is refused rather than built. The game's largest course
    // (100 x 300 at 0.25) needs 480,000.
    static constexpr double kMaxGridCells = 4'000'000.0;

    // Null, with `error` saying why, when there is nothing walkable, the grid
    // is too large or a step fails.
    static std::shared_ptr<NavMesh> Build(const std::vector<NavMeshBox>& boxes,
                                          const NavMeshBuildSettings& settings, NavMeshBuildError& error);
};

}  // namespace platform
