#pragma once

#include <cstddef>
#include <vector>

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

    // Once a frame, before its first Draw.
    void BeginFrame();
    void Begin(const FrameUniforms& frame);
    // Closed shapes are culled from behind; open ones (planes) are drawn and
    // lit from either side. Opaque batches write depth; transparent ones
    // blend over and do not.
    void Draw(const MeshBatch& batch, bool closed, bool transparent);
    void End();

private:
    // Each draw of a frame (one camera's batch of one kind, the same every
    // frame) fills buffers of its own, kept from frame to frame. The frame
    // loop waits for the last frame to be drawn before it draws again, so a
    // refill never waits for the GPU to finish reading. Keyed by the draw's
    // place in the frame, every store stays the size of its own batch; a
    // ring shared by all draws grew every buffer to the largest batch (about
    // 10 MB with 60 figures).
    struct Buffers {
        unsigned vao = 0;
        unsigned vertices = 0;
        unsigned indices = 0;
        std::size_t vertexCapacity = 0;
        std::size_t indexCapacity = 0;
    };
    static Buffers MakeBuffers();

    GlProgram _program;
    std::vector<Buffers> _buffers;
    std::size_t _draw = 0;
};

}  // namespace platform
