#pragma once

// Private to the physics folder: names Bullet types.

#include <cstdint>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Collider;

// Rays and overlap spheres against the colliders in a broadphase, each shape
// tested exactly where its own body stands (a figure's limbs included). Both
// walk the broadphase the same way and see the same colliders; what they
// report follows registration ids, never the shape of the trees, which
// depends on the order things moved in.
class PhysicsQueries {
public:
    bool Raycast(const btDbvtBroadphase& broadphase, const Vec3& origin, const Vec3& direction,
                 float maxDistance, std::uint32_t layerMask, bool hitTriggers, RaycastHit& hit) const;
    std::vector<Collider*> OverlapSphere(const btDbvtBroadphase& broadphase, const Vec3& center, float radius,
                                         std::uint32_t layerMask, bool hitTriggers) const;

private:
    using ColliderRecord = PhysicsRecords::ColliderRecord;
    class RayCollector;
    class SphereCollector;

    template <class Collector>
    void Walk(const btDbvtBroadphase& broadphase, std::uint32_t layerMask, bool hitTriggers,
              Collector& collector) const;

    // Scratch for the walks, kept to spare an allocation a query.
    mutable std::vector<std::pair<const btDbvtNode*, float>> _stack;
};

}  // namespace platform
