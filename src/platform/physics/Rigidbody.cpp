/*
 * Joins a component's tuning fields and velocities to its body in the physics world. Calls that
 * touch motion look up the world's record first: with one they act on the Bullet body or on sums
 * kept in the record, without one they fall back on the component's own fields. Enabling adds the
 * body to the world and disabling removes it, so the same call can take either path over the
 * component's life. Setters of tuning fields go through Assign, which reaches the world by way of
 * Changed.
 */
#include "platform/physics/Rigidbody.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsWorld.h"

namespace platform {
namespace {

btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 ToVec3(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}

// Null when the engine has no physics world and also when that world holds no body for this
// component, so callers handle both cases alike.
PhysicsWorld::BodyRecord* RecordOf(const Rigidbody& body) {
    PhysicsWorld* world = PhysicsWorld::Of(body.GetEngine());
    return world != nullptr ? world->FindBody(body) : nullptr;
}

}  // namespace

Rigidbody* Rigidbody::AddTo(GameObject& object) {
    if (object.GetComponent<Rigidbody>() != nullptr) {
        object.GetScene().GetEngine().GetLog().Warning("GameObject '" + object.Name() +
                                                       "' already has a Rigidbody; not adding another");
        return nullptr;
    }
    return object.AddComponent<Rigidbody>();
}

void Rigidbody::DescribeFields(FieldVisitor& fields) {
    fields.Field("mass", mass);
    fields.Field("useGravity", useGravity);
    fields.Field("isKinematic", isKinematic);
    fields.Field("drag", drag);
    fields.Field("angularDrag", angularDrag);
}

void Rigidbody::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->AddBody(*this);
    }
}

void Rigidbody::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->RemoveBody(*this);
    }
}

void Rigidbody::Changed() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->BodyChanged(*this);
    }
}

void Rigidbody::SetMass(float value) {
    Assign(mass, value);
}

void Rigidbody::SetKinematic(bool kinematic) {
    Assign(isKinematic, kinematic);
}

void Rigidbody::SetUseGravity(bool use) {
    Assign(useGravity, use);
}

void Rigidbody::SetDrag(float value) {
    Assign(drag, value);
}

void Rigidbody::SetAngularDrag(float value) {
    Assign(angularDrag, value);
}

Vec3 Rigidbody::Velocity() const {
    const auto* record = RecordOf(*this);
    if (record == nullptr) {
        return _velocity;
    }
    Vec3 linear;
    Vec3 angular;
    // Of needs no null check here: a record was found, so the world exists.
    PhysicsWorld::Of(GetEngine())->VelocityOf(*record, linear, angular);
    return linear;
}

void Rigidbody::SetVelocity(const Vec3& velocity) {
    if (auto* record = RecordOf(*this)) {
        // A kinematic body drops the value altogether; the return below also keeps it out of
        // _velocity.
        if (!record->kinematic) {
            record->rigid->setLinearVelocity(ToBt(velocity));
            // Bullet does not move a sleeping body, so without this the new velocity would wait
            // until something else woke it.
            record->rigid->activate(true);
        }
        return;
    }
    _velocity = velocity;
}

Vec3 Rigidbody::AngularVelocity() const {
    const auto* record = RecordOf(*this);
    if (record == nullptr) {
        return _angularVelocity;
    }
    Vec3 linear;
    Vec3 angular;
    PhysicsWorld::Of(GetEngine())->VelocityOf(*record, linear, angular);
    return angular;
}

void Rigidbody::SetAngularVelocity(const Vec3& velocity) {
    if (auto* record = RecordOf(*this)) {
        if (!record->kinematic) {
            record->rigid->setAngularVelocity(ToBt(velocity));
            record->rigid->activate(true);
        }
        return;
    }
    _angularVelocity = velocity;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    auto* record = RecordOf(*this);
    if (record == nullptr) {
        // With no physics step to spread them over, Force and Acceleration are dropped. An impulse
        // of 6 on a mass of 2 adds 3 to the held velocity; the floor under the mass prevents a
        // division by zero.
        if (!isKinematic && mode == ForceMode::Impulse) {
            _velocity += force / std::max(1e-4f, mass);
        } else if (!isKinematic && mode == ForceMode::VelocityChange) {
            _velocity += force;
        }
        return;
    }
    if (record->kinematic) {
        return;
    }
    btRigidBody& rigid = *record->rigid;
    switch (mode) {
        case ForceMode::Force:
            // This mode and Acceleration add to sums in the record, so several calls combine; the
            // other two change the Bullet body's velocity at once.
            record->force += force;
            break;
        case ForceMode::Acceleration:
            record->acceleration += force;
            break;
        case ForceMode::Impulse:
            rigid.applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            rigid.setLinearVelocity(rigid.getLinearVelocity() + ToBt(force));
            break;
    }
    rigid.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    auto* record = RecordOf(*this);
    if (record == nullptr || record->kinematic) {
        // AddForce settles both cases, and the point is lost: an impulse outside the world changes
        // the held velocity but adds no spin.
        AddForce(force, mode);
        return;
    }
    btRigidBody& rigid = *record->rigid;
    const Vec3 arm = worldPoint - ToVec3(rigid.getCenterOfMassPosition());
    const float bodyMass = std::max(1e-4f, mass);
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            // An acceleration becomes a force first, so that push and torque come from the same
            // vector. Acceleration (3, 0, 0) on a mass of 2 is a push of (6, 0, 0); at an arm of
            // (0, 1, 0) it adds a torque of (0, 0, -6).
            const Vec3 push = mode == ForceMode::Force ? force : force * bodyMass;
            record->force += push;
            record->torque += glm::cross(arm, push);
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            const Vec3 impulse = mode == ForceMode::Impulse ? force : force * bodyMass;
            // Bullet takes the arm relative to the centre of mass, in world axes, and changes both
            // linear and angular velocity from it.
            rigid.applyImpulse(ToBt(impulse), ToBt(arm));
            break;
        }
    }
    rigid.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    auto* record = RecordOf(*this);
    if (record == nullptr) {
        // Turning an impulse into spin needs the inertia, which the component does not hold, so
        // only a direct change of spin is kept.
        if (!isKinematic && mode == ForceMode::VelocityChange) {
            _angularVelocity += torque;
        }
        return;
    }
    if (record->kinematic) {
        return;
    }
    btRigidBody& rigid = *record->rigid;
    switch (mode) {
        case ForceMode::Force:
            record->torque += torque;
            break;
        case ForceMode::Acceleration: {
            // Torque that gives this angular acceleration, about the body's own axes.
            const btVector3 local = ToBt(torque) * rigid.getWorldTransform().getBasis();
            const btVector3 inverse = rigid.getInvInertiaDiagLocal();
            btVector3 scaled(0, 0, 0);
            for (int i = 0; i < 3; ++i) {
                // Dividing by the inverse inertia multiplies by the inertia: an acceleration of 3
                // on an axis with inverse 0.5 needs a torque of 6. A zero inverse means the axis
                // cannot turn, and it gets no torque instead of an infinite one.
                scaled[i] = inverse[i] > 0.0f ? local[i] / inverse[i] : 0.0f;
            }
            // Back to world axes, which the record's torque sum uses.
            record->torque += ToVec3(rigid.getWorldTransform().getBasis() * scaled);
            break;
        }
        case ForceMode::Impulse:
            rigid.applyTorqueImpulse(ToBt(torque));
            break;
        case ForceMode::VelocityChange:
            rigid.setAngularVelocity(rigid.getAngularVelocity() + ToBt(torque));
            break;
    }
    rigid.activate(true);
}

Vec3 Rigidbody::WorldCenterOfMass() const {
    if (const auto* record = RecordOf(*this)) {
        return ToVec3(record->rigid->getCenterOfMassPosition());
    }
    // Without a body the object's position stands in, whatever the offsets of its colliders.
    return GetTransform().Position();
}

bool Rigidbody::IsSleeping() const {
    const auto* record = RecordOf(*this);
    // A body outside the world or a kinematic one counts as awake.
    return record != nullptr && !record->kinematic && !record->rigid->isActive();
}

void Rigidbody::WakeUp() {
    if (auto* record = RecordOf(*this)) {
        record->rigid->activate(true);
    }
}

}  // namespace platform
