#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/components/Particle.h"

namespace platform {

class ParticleEffect;

// Where the particles of one play of an effect are at a given age. Every
// particle's launch follows from a hash of its index, the play count and a
// salt, so the same play looks the same every time it is drawn and holds no
// state between frames.
class ParticleBurst {
public:
    // Appends the particles still alive `age` seconds into the play; the
    // effect's cone opens around `rotation`'s forward (+z) from `origin`.
    static void Emit(const ParticleEffect& effect, float age, int playCount, std::uint32_t salt,
                     const Vec3& origin, const Quat& rotation, std::vector<Particle>& out);
};

}  // namespace platform
