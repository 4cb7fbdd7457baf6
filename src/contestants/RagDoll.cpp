#include "contestants/RagDoll.h"

#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"

namespace game {

void RagDoll::Enable(platform::Animator* animator, const Bodies& bodies, bool on) {
    if (animator != nullptr) {
        animator->SetEnabled(!on);
    }
    for (const auto& ref : bodies) {
        if (platform::Rigidbody* body = ref.Get()) {
            body->SetUseGravity(on);
            body->SetKinematic(!on);
        }
    }
}

RagDoll::Bodies RagDoll::CollectBodies(const platform::GameObject& root) {
    Bodies bodies;
    for (platform::Rigidbody* body : root.GetComponentsInChildren<platform::Rigidbody>(true)) {
        bodies.emplace_back(body);
    }
    return bodies;
}

}  // namespace game
