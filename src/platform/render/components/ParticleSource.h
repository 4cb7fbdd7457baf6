#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/render/components/Particle.h"

namespace platform {

// A component that draws itself as glowing or blended points, laid out by
// its own rule (a smoke trail, a beam) rather than as a burst. The renderer
// asks it for its points each frame; game logic never does.
class ParticleSource : public Component {
public:
    // Appends the points to draw now.
    virtual void EmitParticles(std::vector<Particle>& out) const = 0;
    // Additive points glow (beams, flames); others are blended (smoke).
    virtual bool Additive() const = 0;
};

}  // namespace platform
