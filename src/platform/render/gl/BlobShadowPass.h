#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/FrameUniforms.h"
#include "platform/render/gl/GlProgram.h"

namespace platform {

// A soft dark disc on the ground under something that throws a shadow.
struct BlobShadow {
    Vec3 centre{0.0f};
    float radius = 0.5f;
    float strength = 0.35f;
};

// Blob shadows: one instanced draw of flat discs a hair above the ground,
// darkening what is under them without writing depth.
class BlobShadowPass {
public:
    BlobShadowPass();
    ~BlobShadowPass();
    BlobShadowPass(const BlobShadowPass&) = delete;
    BlobShadowPass& operator=(const BlobShadowPass&) = delete;

    void Draw(const FrameUniforms& frame, const std::vector<BlobShadow>& shadows);

private:
    GlProgram _program;
    unsigned _vao = 0;
    unsigned _instanceBuffer = 0;
};

}  // namespace platform
