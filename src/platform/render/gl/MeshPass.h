#pragma once

#include <array>
#include <cstddef>

#include "platform/render/gl/FrameUniforms.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/MeshBatch.h"

namespace platform {

// Lit, fogged meshes from world-space batches: Lambert light from the sun, a
// sky and ground ambient, a touch of specular by shininess, a rim of sky on
// the silhouettes and fog toward the horizon with depth. All of it is worked
// out per vertex: the shapes are small and low-poly, and a software
// rasteriser pays for every instruction per pixel.
class MeshPass {
public:
    MeshPass();
    ~MeshPass();
    MeshPass(const MeshPass&) = delete;
    MeshPass& operator=(const MeshPass&) = delete;

    void Begin(const FrameUniforms& frame);
    // Closed shapes are culled from behind; open ones (planes) are drawn and
    // lit from either side. Opaque batches write depth; transparent ones
    // blend over and do not.
    void Draw(const MeshBatch& batch, bool closed, bool transparent);
    void End();

private:
    // Each draw of a frame fills its own buffers: refilling one the GPU
    // has not finished reading would wait for it, and growing one every
    // frame costs the system fresh pages.
    static constexpr int kRing = 8;
    struct Buffers {
        unsigned vao = 0;
        unsigned vertices = 0;
        unsigned indices = 0;
        std::size_t vertexCapacity = 0;
        std::size_t indexCapacity = 0;
    };

    GlProgram _program;
    std::array<Buffers, kRing> _ring;
    int _next = 0;
};

}  // namespace platform
