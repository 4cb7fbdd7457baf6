#include "platform/render/components/Trail.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace platform {

namespace {
// A small fixed wobble per puff, from its index alone.
float Wobble(int index, int channel) {
    const unsigned x = static_cast<unsigned>(index) * 2654435761U + static_cast<unsigned>(channel) * 40503U;
    return static_cast<float>((x >> 8) % 1000U) / 1000.0f - 0.5f;
}
}  // namespace

void Trail::DescribeFields(FieldVisitor& fields) {
    fields.Field("spacing", spacing);
    fields.Field("lifetime", lifetime);
    fields.Field("maxPuffs", maxPuffs);
    fields.Field("startSize", startSize);
    fields.Field("endSize", endSize);
    fields.Field("startColor", startColor);
    fields.Field("endColor", endColor);
    fields.Field("rise", rise);
    fields.Field("skipDistance", skipDistance);
    fields.Field("additive", additive);
}

void Trail::OnEnable() {
    _puffs.clear();
    _dropped = false;
}

void Trail::LateUpdate() {
    const double now = GetTime().GameTime();
    std::erase_if(_puffs,
                  [&](const Puff& puff) { return now - puff.bornAt >= static_cast<double>(lifetime); });
    const Vec3 at = GetTransform().Position();
    if (!_dropped) {
        _lastDrop = at;
        _origin = at;
        _dropped = true;
        return;
    }
    const float step = std::max(spacing, 0.01f);
    Vec3 offset = at - _lastDrop;
    float distance = glm::length(offset);
    if (distance < step) {
        return;
    }
    const Vec3 direction = offset / distance;
    // A fast object lays several puffs a frame; far jumps (a teleport) are
    // capped by maxPuffs below.
    int laid = 0;
    while (distance >= step && laid < std::max(maxPuffs, 1)) {
        _lastDrop += direction * step;
        distance -= step;
        if (glm::distance(_lastDrop, _origin) >= skipDistance) {
            _puffs.push_back(Puff{_lastDrop, now, _nextIndex++});
        }
        ++laid;
    }
    if (distance >= step) {
        _lastDrop = at;
    }
    const size_t cap = static_cast<size_t>(std::max(maxPuffs, 0));
    if (_puffs.size() > cap) {
        _puffs.erase(_puffs.begin(), _puffs.begin() + static_cast<std::ptrdiff_t>(_puffs.size() - cap));
    }
}

void Trail::EmitParticles(std::vector<Particle>& out) const {
    const double now = GetTime().GameTime();
    for (const Puff& puff : _puffs) {
        const float age = static_cast<float>(now - puff.bornAt);
        const float t = std::clamp(age / std::max(lifetime, 0.001f), 0.0f, 1.0f);
        Particle particle;
        const Vec3 wobble(Wobble(puff.index, 0), Wobble(puff.index, 1), Wobble(puff.index, 2));
        particle.position = puff.position + wobble * (0.3f * t) + kUp * (rise * age);
        particle.size = glm::mix(startSize, endSize, t) * (0.8f + 0.4f * (Wobble(puff.index, 3) + 0.5f));
        particle.color = glm::mix(startColor, endColor, t);
        out.push_back(particle);
    }
}

}  // namespace platform
