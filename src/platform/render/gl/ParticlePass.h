#pragma once

#include <vector>

#include "platform/render/ParticleBurst.h"
#include "platform/render/gl/FrameUniforms.h"
#include "platform/render/gl/GlProgram.h"

namespace platform {

// Particles as soft round quads facing the camera, drawn after everything
// solid: depth tested, never depth written. Blended ones are expected back
// to front; additive ones glow in any order.
class ParticlePass {
public:
    ParticlePass();
    ~ParticlePass();
    ParticlePass(const ParticlePass&) = delete;
    ParticlePass& operator=(const ParticlePass&) = delete;

    void Draw(const FrameUniforms& frame, const std::vector<Particle>& particles, bool additive);

private:
    GlProgram _program;
    unsigned _vao = 0;
    unsigned _instanceBuffer = 0;
};

}  // namespace platform
