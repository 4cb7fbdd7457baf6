#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/PrimitiveMesh.h"

namespace platform {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    // Capsules only: +1 on the top cap, -1 on the bottom one; the vertex
    // shader moves the caps apart so they stay round at any height.
    float cap = 0.0f;
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
};

// The primitive meshes, low-poly, in the unit box. Triangles wind
// counter-clockwise seen from outside in a right-handed frame; the game's
// frame is left-handed, so on screen they turn clockwise.
class MeshGeometry {
public:
    // Level of detail 0 is for shapes seen big; each level after it has
    // fewer sides, for shapes a few pixels across.
    static constexpr int kDetailLevels = 3;
    static MeshData Build(PrimitiveMesh mesh, int detail = 0);

    static MeshData Box();
    static MeshData Sphere(int segments, int rings);
    static MeshData Capsule(int segments, int capRings);
    static MeshData Cylinder(int segments);
    static MeshData Cone(int segments);
    static MeshData Plane();
};

}  // namespace platform
