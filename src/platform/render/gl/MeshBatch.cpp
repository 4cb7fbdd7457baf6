/*
 * Appends whole shapes to one vertex and index list on the CPU. Corners and normals are moved to
 * world space, colour and material values are packed into bytes, and the 16-bit indices are
 * shifted past the vertices already there, so earlier vertices must keep their places until the
 * lists are cleared.
 */
#include "platform/render/gl/MeshBatch.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

std::uint32_t Byte(float value) {
    return static_cast<std::uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

void MeshBatch::Add(const MeshData& mesh, bool capsule, const Mat4& model, const Vec4& color, float shininess,
                    float emission) {
    const Vec3 c0(model[0]);
    const Vec3 c1(model[1]);
    const Vec3 c2(model[2]);
    const Vec3 origin(model[3]);
    Vec3 scale(glm::length(c0), glm::length(c1), glm::length(c2));
    // The lengths are divided by below, so a shape flattened to nothing along an axis is held at a
    // millionth.
    scale = glm::max(scale, Vec3(1e-6f));
    // With the model rotation times scale, its inverse transpose is the
    // matrix divided by the squared scale.
    const Vec3 inverseSquare = 1.0f / (scale * scale);
    // A capsule 1 wide and 2 tall gets 0.5: its top equator moves from y 0 to 0.25, which is 0.5
    // in the world, under a pole at 1.
    const float stretch = capsule ? std::min(scale.x / scale.y, 1.0f) : 1.0f;
    const std::uint32_t packedColor =
        Byte(color.r) | (Byte(color.g) << 8) | (Byte(color.b) << 16) | (Byte(color.a) << 24);
    const std::uint32_t packedParams = Byte(shininess) | (Byte(emission) << 8);

    const std::uint32_t base = static_cast<std::uint32_t>(_vertices.size());
    _vertices.reserve(_vertices.size() + mesh.vertices.size());
    for (const MeshVertex& v : mesh.vertices) {
        Vec3 p = v.position;
        Vec3 n = v.normal;
        if (capsule) {
            // Round caps of the width's radius, however tall the capsule is.
            p.y = v.position.y * stretch + v.cap * 0.5f * (1.0f - stretch);
            // Multiplied by the scale here, the normal comes out below turned but not stretched,
            // as round caps need.
            n = v.normal * scale;
        }
        BatchVertex out;
        out.position = origin + c0 * p.x + c1 * p.y + c2 * p.z;
        const Vec3 m = n * inverseSquare;
        const Vec3 world = c0 * m.x + c1 * m.y + c2 * m.z;
        const float length = glm::length(world);
        out.normal = length > 0.0f ? world / length : Vec3(0.0f, 1.0f, 0.0f);
        out.color = packedColor;
        out.params = packedParams;
        _vertices.push_back(out);
    }
    _indices.reserve(_indices.size() + mesh.indices.size());
    for (const std::uint16_t index : mesh.indices) {
        _indices.push_back(base + index);
    }
}

}  // namespace platform
