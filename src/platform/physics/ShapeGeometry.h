#pragma once

#include "platform/physics/ColliderShape.h"

namespace platform {

// Exact queries against one collider shape in its own frame. The physics
// world uses these instead of Bullet's general convex casts: they are exact
// for the three primitives the game uses and several times faster, which the
// aim ray needs against a field full of contestants.
class ShapeGeometry {
public:
    // Where a ray from `origin` along the unit `direction` first enters the
    // shape, no farther than maxDistance. A ray that starts inside the shape
    // (or on its surface) does not hit it: a shot fired from within a volume
    // must not stop at that volume.
    static bool Raycast(const ColliderShape& shape, const Vec3& origin, const Vec3& direction,
                        float maxDistance, float& distance, Vec3& normal);

    // Whether a ball touches or overlaps the shape.
    static bool OverlapsSphere(const ColliderShape& shape, const Vec3& center, float radius);

    static float Volume(const ColliderShape& shape);

    // The point of the capsule's inner segment (or the sphere's centre) nearest to `point`.
    static Vec3 ClosestOnSegment(const ColliderShape& shape, const Vec3& point);

    // The unit vector of a capsule's axis.
    static Vec3 Axis(const ColliderShape& shape);
};

}  // namespace platform
