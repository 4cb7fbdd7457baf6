#include "contestants/ParticleEffect.h"

#include "platform/core/Fields.h"
#include "platform/core/Time.h"

namespace game {

void ParticleEffect::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("duration", duration);
}

void ParticleEffect::Play() {
    _startedAt = GetTime().GameTime();
    _playing = true;
    ++_playCount;
}

void ParticleEffect::Stop() {
    _playing = false;
}

bool ParticleEffect::IsPlaying() const {
    return _playing && GetTime().GameTime() - _startedAt < static_cast<double>(duration);
}

}  // namespace game
