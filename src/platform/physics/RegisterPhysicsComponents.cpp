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
    // Bodies and colliders cost pairs as well as themselves: n of them piled
    // at one point make n * n / 2, each with its contact cache (about 3 KB:
    // 1,000 dynamic balls at one point take 1.2 GB). The game's largest load,
    // the last map, holds 381 bodies and 523 colliders (60 contestants, their
    // guards and the boss).
    registry.LimitPerLoad(Rigidbody::StaticTypeName, {"rigid bodies", kMaxBodiesPerLoad});
    for (const char* collider :
         {SphereCollider::StaticTypeName, CapsuleCollider::StaticTypeName, BoxCollider::StaticTypeName}) {
        registry.LimitPerLoad(collider, {"colliders", kMaxCollidersPerLoad});
    }
}

}  // namespace platform
