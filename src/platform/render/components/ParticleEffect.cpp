#include "platform/render/components/ParticleEffect.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace platform {

void ParticleEffect::DescribeFields(FieldVisitor& fields) {
    fields.Field("duration", duration);
    fields.Field("count", count);
    fields.Field("startColor", startColor);
    fields.Field("endColor", endColor);
    fields.Field("startSize", startSize);
    fields.Field("endSize", endSize);
    fields.Field("speed", speed);
    fields.Field("spread", spread);
    fields.Field("gravity", gravity);
    fields.Field("additive", additive);
}

void ParticleEffect::Play() {
    _startedAt = GetTime().GameTime();
    _playing = true;
    ++_playCount;
    for (ParticleEffect* part : Parts()) {
        part->Play();
    }
}

void ParticleEffect::Stop() {
    _playing = false;
    for (ParticleEffect* part : Parts()) {
        part->Stop();
    }
}

std::vector<ParticleEffect*> ParticleEffect::Parts() const {
    std::vector<ParticleEffect*> parts;
    for (Transform* child : GetTransform().Children()) {
        for (ParticleEffect* effect : child->GetGameObject().GetComponents<ParticleEffect>()) {
            parts.push_back(effect);
        }
    }
    return parts;
}

bool ParticleEffect::IsPlaying() const {
    return _playing && GetTime().GameTime() - _startedAt < static_cast<double>(duration);
}

float ParticleEffect::Age() const {
    return _playCount == 0 ? 0.0f : static_cast<float>(GetTime().GameTime() - _startedAt);
}

}  // namespace platform
