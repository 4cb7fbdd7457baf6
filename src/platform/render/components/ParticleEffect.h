#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace platform {

// A burst of particles where its object stands: a blood spray, a muzzle
// flash, an explosion. Game logic only plays and stops it; the look is data
// the renderer draws from the play's age alone (every particle's path follows
// from its index and the play count), so the effect holds no per-particle
// state and draws the same headless or not, and uses no engine random draws.
class ParticleEffect final : public Component {
public:
    FREEZESHOT_COMPONENT(ParticleEffect)

    // Seconds of game time one play lasts.
    float duration = 1.0f;
    // The look.
    int count = 24;
    Vec4 startColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 endColor{1.0f, 1.0f, 1.0f, 0.0f};
    float startSize = 0.12f;
    float endSize = 0.05f;
    // Units per second at launch, spread by +-50% per particle.
    float speed = 3.0f;
    // Half-angle in degrees of the cone the particles leave in, around the
    // object's forward axis (+z); 180 sends them every way.
    float spread = 180.0f;
    // Downward pull, units per second squared.
    float gravity = 9.8f;
    // Additive particles glow (flashes, fire); others are blended (blood, dust).
    bool additive = false;

    void DescribeFields(FieldVisitor& fields) override;

    // Restarts the effect when it is already playing. An effect made of
    // several (an explosion's flash, fire and debris) plays and stops the
    // effects of its children with it.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Plays since creation, for tests, dumps and the renderer's seed.
    int PlayCount() const { return _playCount; }
    // Game seconds since the last Play (0 before the first).
    float Age() const;

private:
    std::vector<ParticleEffect*> Parts() const;

    double _startedAt = 0.0;
    bool _playing = false;
    int _playCount = 0;
};

}  // namespace platform
