#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/MeshGeometry.h"

namespace platform {

// One vertex of a batch, already in world space.
struct BatchVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};
    std::uint32_t color = 0xffffffffu;  // RGBA, 8 bits each
    std::uint32_t params = 0;           // shininess, emission, 8 bits each
};

// Many shapes merged into one vertex and index list, transformed to world
// space here, so a frame's meshes go to the GPU in a handful of draws. A
// software rasteriser pays a fixed price per instance of an instanced draw
// that costs more than moving the vertices on the CPU.
class MeshBatch {
public:
    void Clear() {
        _vertices.clear();
        _indices.clear();
    }
    bool Empty() const { return _indices.empty(); }

    // `model` is rotation times scale times translation (no shear). A
    // capsule's caps stay round: they are moved apart along its height.
    void Add(const MeshData& mesh, bool capsule, const Mat4& model, const Vec4& color, float shininess,
             float emission);

    const std::vector<BatchVertex>& Vertices() const { return _vertices; }
    const std::vector<std::uint32_t>& Indices() const { return _indices; }

private:
    std::vector<BatchVertex> _vertices;
    std::vector<std::uint32_t> _indices;
};

}  // namespace platform
