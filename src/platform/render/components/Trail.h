#pragma once

#include <vector>

#include "platform/core/Math.h"
#include "platform/render/components/ParticleSource.h"

namespace platform {

// A trail of puffs left behind a moving object (rocket smoke): every
// `spacing` units travelled a puff stays where it was left, grows from
// startSize to endSize and fades from startColor to endColor over
// `lifetime` seconds of game time. At most `maxPuffs` live at once (the
// oldest go first). The first skipDistance units from where the object was
// when it appeared stay clear (a rocket's smoke starts past the launcher). Puffs are kept only while the
// object is active; they hold no random state, so a trail looks the same headless or not.
class Trail final : public ParticleSource {
public:
    FREEZESHOT_COMPONENT(Trail)

    void DescribeFields(FieldVisitor& fields) override;
    void OnEnable() override;
    void LateUpdate() override;

    void EmitParticles(std::vector<Particle>& out) const override;
    bool Additive() const override { return additive; }

    int PuffCount() const { return static_cast<int>(_puffs.size()); }

    float spacing = 0.4f;
    float lifetime = 1.2f;
    int maxPuffs = 96;
    float startSize = 0.2f;
    float endSize = 1.2f;
    Vec4 startColor{0.85f, 0.85f, 0.85f, 0.8f};
    Vec4 endColor{0.6f, 0.6f, 0.6f, 0.0f};
    // Upward drift of a puff, units per second.
    float rise = 0.4f;
    float skipDistance = 0.0f;
    bool additive = false;

private:
    struct Puff {
        Vec3 position{0.0f};
        double bornAt = 0.0;
        int index = 0;
    };
    std::vector<Puff> _puffs;
    Vec3 _lastDrop{0.0f};
    Vec3 _origin{0.0f};
    bool _dropped = false;
    int _nextIndex = 0;
};

}  // namespace platform
