#pragma once

#include "contestants/RagDoll.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
class GameObject;
class ParticleEffect;
class Rigidbody;
}  // namespace platform

namespace game {

// A stand-alone figure for the developer commands: knocked down on demand
// (Die, repeatable) or counted as a failed contestant (MakeMistake) without
// moving. The most recently created one is Instance.
class AdVideoNpcTakeDown final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(AdVideoNpcTakeDown)

    static inline platform::Ref<AdVideoNpcTakeDown> Instance;

    // Carries a rigid body.
    platform::Ref<platform::GameObject> head;
    platform::Ref<platform::Animator> _animator;
    platform::Ref<platform::ParticleEffect> bloodParticle;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    void Die();
    void MakeMistake();

private:
    RagDoll::Bodies _rigidbodies;
    platform::Ref<platform::Rigidbody> _headRb;
};

}  // namespace game
