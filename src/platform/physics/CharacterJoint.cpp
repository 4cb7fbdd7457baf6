#include "platform/physics/CharacterJoint.h"

#include "platform/core/Fields.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

namespace platform {

void CharacterJoint::DescribeFields(FieldVisitor& fields) {
    fields.Field("connectedBody", connectedBody);
    fields.Field("anchor", anchor);
    fields.Field("axis", axis);
    fields.Field("swingAxis", swingAxis);
    fields.Field("twistLimit", twistLimit);
    fields.Field("swing1Limit", swing1Limit);
    fields.Field("swing2Limit", swing2Limit);
}

void CharacterJoint::OnEnable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->AddJoint(*this);
    }
}

void CharacterJoint::OnDisable() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->RemoveJoint(*this);
    }
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
    connectedBody = body;
    Rebuild();
}

void CharacterJoint::Rebuild() {
    if (PhysicsWorld* world = PhysicsWorld::Of(GetEngine())) {
        world->JointChanged(*this);
    }
}

bool CharacterJoint::IsHolding() const {
    PhysicsWorld* world = PhysicsWorld::Of(GetEngine());
    const PhysicsWorld::JointRecord* record = world != nullptr ? world->FindJoint(*this) : nullptr;
    return record != nullptr && record->constraint != nullptr;
}

}  // namespace platform
