#include "contestants/AdVideoNpcTakeDown.h"

#include "level/GeneralManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/ParticleEffect.h"

namespace game {

// The list of bodies and the head's body are not described here, because Awake derives them from
// the object and from head.
void AdVideoNpcTakeDown::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("head", head);
    fields.Field("_animator", _animator);
    fields.Field("bloodParticle", bloodParticle);
}

void AdVideoNpcTakeDown::Awake() {
    // The newest figure answers the developer commands.
    Instance = this;
    if (platform::GameObject* h = head.Get()) {
        _headRb = h->GetComponent<platform::Rigidbody>();
        // A figure made from the contestants' own template carries no body on
        // its head; it is given one (still until the knock-down), or Die()
        // would leave the detached head hanging in the air.
        if (!_headRb) {
            _headRb = platform::Rigidbody::AddTo(*h);
        }
    }
    // Taken after, so a head body given here is part of the rag-doll.
    _rigidbodies = RagDoll::CollectBodies(GetGameObject());
}

void AdVideoNpcTakeDown::Start() {
    RagDoll::Enable(_animator.Get(), _rigidbodies, false);
}

// Each part is looked up separately, so a figure lacking a head, a body or a particle effect still
// does the rest.
void AdVideoNpcTakeDown::Die() {
    RagDoll::Enable(_animator.Get(), _rigidbodies, true);
    if (platform::GameObject* h = head.Get()) {
        // Detached before the push, so the head no longer follows the figure's transform.
        h->GetTransform().Detach();
    }
    if (platform::Rigidbody* body = _headRb.Get()) {
        // A kinematic body ignores forces, so this has to precede AddForce. The push follows the
        // figure's own up direction and tilts with it.
        body->SetKinematic(false);
        body->SetUseGravity(true);
        body->AddForce(5.0f * GetTransform().Up(), platform::ForceMode::Impulse);
    }
    if (platform::ParticleEffect* particle = bloodParticle.Get()) {
        particle->Play();
    }
}

void AdVideoNpcTakeDown::MakeMistake() {
    if (GeneralManager* manager = GeneralManager::Instance.Get()) {
        manager->IncrementNumberOfFailed();
    }
}

}  // namespace game
