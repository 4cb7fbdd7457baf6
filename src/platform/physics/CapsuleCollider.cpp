#include "platform/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"

namespace platform {

namespace {
constexpr float kMinimumSize = 1e-4f;  // Bullet misbehaves with empty shapes
}

void CapsuleCollider::DescribeFields(FieldVisitor& fields) {
    Collider::DescribeFields(fields);
    fields.Field("radius", radius);
    fields.Field("height", height);
    fields.Field("direction", direction);
}

ColliderShape CapsuleCollider::BuildShape(const Vec3& scale) const {
    const int axis = std::clamp(direction, 0, 2);
    const Vec3 s = glm::abs(scale);
    // The radius follows the larger of the two axes across the capsule.
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    const float r = std::max(kMinimumSize, radius * across);
    const float length = height * s[axis];
    return ColliderShape::Capsule(r, std::max(0.0f, length * 0.5f - r), axis);
}

void CapsuleCollider::SetRadius(float value) {
    if (value != radius) {
        radius = value;
        ShapeChanged();
    }
}

void CapsuleCollider::SetHeight(float value) {
    if (value != height) {
        height = value;
        ShapeChanged();
    }
}

void CapsuleCollider::SetDirection(int axis) {
    if (axis != direction) {
        direction = axis;
        ShapeChanged();
    }
}

}  // namespace platform
