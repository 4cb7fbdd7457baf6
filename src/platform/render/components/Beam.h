#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/components/ParticleSource.h"

namespace platform {

// A beam drawn from its object along its forward axis (+z) for `length`
// units, as a row of points; AimAt turns and stretches it to end on a world
// point. DisablePrepare starts the fade-out: the beam thins and dims to
// nothing over fadeSeconds of game time; removing the object is its owner's
// business. The two kinds differ only in how their points are laid out.
class Beam : public ParticleSource {
public:
    void DescribeFields(FieldVisitor& fields) override;
    void OnEnable() override;

    bool Additive() const override { return additive; }

    // Begins the fade-out.
    void DisablePrepare();
    bool Fading() const { return _fading; }
    // 1 while lit, falling to 0 over the fade.
    float Strength() const;
    // Turns the beam to end exactly on `worldPoint`.
    void AimAt(const Vec3& worldPoint);

    float length = 40.0f;
    float width = 0.12f;
    Vec4 color{0.3f, 0.7f, 1.0f, 0.9f};
    Vec4 coreColor{0.9f, 0.97f, 1.0f, 1.0f};
    // Points per unit of length, and the most points one beam draws.
    float density = 3.0f;
    int maxPoints = 400;
    float fadeSeconds = 0.6f;
    // Additive beams glow (and wash out to white over a bright ground);
    // blended ones keep their colour.
    bool additive = true;

protected:
    // The number of points to lay along the beam now.
    int PointCount() const;
    double Age() const;

private:
    bool _fading = false;
    double _fadeStartedAt = 0.0;
    double _enabledAt = 0.0;
};

// A steady laser: an even core with a shimmering glow around it.
class LaserBeam final : public Beam {
public:
    FREEZESHOT_COMPONENT(LaserBeam)
    void EmitParticles(std::vector<Particle>& out) const override;
};

// A stream of pulses that flow out along the beam and swell as they go
// (flame, plasma).
class PulseBeam final : public Beam {
public:
    FREEZESHOT_COMPONENT(PulseBeam)
    void DescribeFields(FieldVisitor& fields) override;
    void EmitParticles(std::vector<Particle>& out) const override;

    // Units per second the pulses travel, and how much wider a pulse is at
    // the far end than at the source.
    float flowSpeed = 30.0f;
    float swell = 6.0f;
};

}  // namespace platform
