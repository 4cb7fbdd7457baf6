#include "platform/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include "platform/render/components/ParticleEffect.h"

namespace platform {

namespace {

std::uint32_t Mix(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// A number in [0, 1) for one channel of one particle.
float Unit(std::uint32_t seed, std::uint32_t channel) {
    return static_cast<float>(Mix(seed ^ Mix(channel + 0x9e3779b9U)) >> 8) / 16777216.0f;
}

constexpr float kDrag = 1.6f;  // per second: bursts fly fast and slow down

}  // namespace

void ParticleBurst::Emit(const ParticleEffect& effect, float age, int playCount, std::uint32_t salt,
                         const Vec3& origin, const Quat& rotation, std::vector<Particle>& out) {
    if (age < 0.0f || effect.count <= 0 || effect.duration <= 0.0f) {
        return;
    }
    const float spread = glm::radians(std::clamp(effect.spread, 0.0f, 180.0f));
    const float cosSpread = std::cos(spread);
    // Drag makes the launch distance saturate rather than grow with age.
    const float travelled = (1.0f - std::exp(-kDrag * age)) / kDrag;
    for (int i = 0; i < effect.count; ++i) {
        const std::uint32_t seed = Mix(
            salt ^ Mix(static_cast<std::uint32_t>(playCount) * 0x85ebca6bU + static_cast<std::uint32_t>(i)));
        const float life = effect.duration * (0.55f + 0.45f * Unit(seed, 0));
        const float t = age / life;
        if (t >= 1.0f) {
            continue;
        }
        const float cosTheta = 1.0f - Unit(seed, 1) * (1.0f - cosSpread);
        const float sinTheta = std::sqrt(std::max(0.0f, 1.0f - cosTheta * cosTheta));
        const float phi = 6.2831853f * Unit(seed, 2);
        const Vec3 local(sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta);
        const float speed = effect.speed * (0.5f + Unit(seed, 3));
        Particle particle;
        particle.position =
            origin + (rotation * local) * (speed * travelled) - kUp * (0.5f * effect.gravity * age * age);
        particle.size = glm::mix(effect.startSize, effect.endSize, t) * (0.7f + 0.6f * Unit(seed, 4));
        particle.color = glm::mix(effect.startColor, effect.endColor, t);
        out.push_back(particle);
    }
}

}  // namespace platform
