/*
 * Turns a radius and a scale into a ball shape for the collider, and announces a new shape when
 * the radius really changes.
 */
#include "platform/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"

namespace platform {

namespace {
constexpr float kMinimumSize = 1e-4f;  // Bullet misbehaves with empty shapes
}

void SphereCollider::DescribeFields(FieldVisitor& fields) {
    Collider::DescribeFields(fields);
    fields.Field("radius", radius);
}

ColliderShape SphereCollider::BuildShape(const Vec3& scale) const {
    // Absolute values keep a mirrored object's size: scale (-2, 1, 1) on radius 0.5 gives 1.
    const float factor = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return ColliderShape::Sphere(std::max(kMinimumSize, radius * factor));
}

void SphereCollider::SetRadius(float value) {
    if (value != radius) {
        radius = value;
        ShapeChanged();
    }
}

}  // namespace platform
