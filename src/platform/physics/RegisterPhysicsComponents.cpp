/*
 * Hands the three collider types, the rigid body and the character joint to the shared component
 * registry, one call per type, so a new physics component that data files should name needs its
 * own line here.
 */
#include "platform/physics/RegisterPhysicsComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {

void RegisterPhysicsComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<SphereCollider>();
    registry.Register<CapsuleCollider>();
    registry.Register<BoxCollider>();
    registry.Register<Rigidbody>();
    registry.Register<CharacterJoint>();
}

}  // namespace platform
