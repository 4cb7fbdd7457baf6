#pragma once

#include "contestants/RagDoll.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Animator;
class ParticleEffect;
class Rigidbody;
}  // namespace platform

namespace game {

class GeneralManager;

// A figure that is neither contestant nor boss: a guard beside the course
// (tag "Guard"; shooting it loses the level) or the figure that stands for the
// shooter in the tower when a level ends (shot down after a fail, dancing
// after a win). Dying throws the figure along its forward axis, guards
// forward and other figures backward, and a little toward world +x.
class FailScenario final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(FailScenario)

    float impactPower = 0.0f;
    platform::Ref<platform::ParticleEffect> deathParticle;
    platform::Ref<platform::ParticleEffect> bloodParticle;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    // Shot: counts a kill and loses the level.
    void TakeHit();
    // Shot down 1.5 s later, with blood; no kill, no outcome.
    void KillTheGuard();
    void Celebrate();

    // +1 for guards, -1 for other figures once started.
    int Direction() const { return _direction; }

private:
    void EnableRagDoll(bool set);
    void PlayParticle(bool set);
    void Die(bool blood);
    void UpdateKillCount();
    platform::Routine LateKill();

    platform::Ref<platform::Rigidbody> _rb;
    RagDoll::Bodies _rigidbodies;
    platform::Ref<platform::Animator> _animator;
    platform::Ref<GeneralManager> _generalManager;
    int _direction = 1;
};

}  // namespace game
