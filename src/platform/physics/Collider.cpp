#include "platform/physics/Collider.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void Collider::DescribeFields(FieldVisitor& fields) {
    fields.Field("isTrigger", isTrigger);
    fields.Field("center", center);
}

void Collider::OnEnable() {
    _builtScale = GetTransform().LossyScale();
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->AddCollider(*this);
    }
}

void Collider::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->RemoveCollider(*this);
    }
}

void Collider::SetTrigger(bool trigger) {
    if (trigger != isTrigger) {
        isTrigger = trigger;
        ShapeChanged();
    }
}

void Collider::SetCenter(const Vec3& localCenter) {
    if (localCenter != center) {
        center = localCenter;
        ShapeChanged();
    }
}

void Collider::Rescale() {
    const Vec3 scale = GetTransform().LossyScale();
    if (scale != _builtScale) {
        _builtScale = scale;
        if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
            world->ColliderRescaled(*this);
        }
    }
}

void Collider::ShapeChanged() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->ColliderChanged(*this);
    }
}

Rigidbody* Collider::AttachedRigidbody() const {
    return PhysicsWorld::NearestBody(GetGameObject());
}

}  // namespace platform
