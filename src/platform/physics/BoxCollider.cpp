#include "platform/physics/BoxCollider.h"

#include "platform/core/Fields.h"

namespace platform {

namespace {
constexpr float kMinimumSize = 1e-4f;  // Bullet misbehaves with empty shapes
}

void BoxCollider::DescribeFields(FieldVisitor& fields) {
    Collider::DescribeFields(fields);
    fields.Field("size", size);
}

ColliderShape BoxCollider::BuildShape(const Vec3& scale) const {
    return ColliderShape::Box(glm::max(Vec3(kMinimumSize), glm::abs(size * scale) * 0.5f));
}

void BoxCollider::SetSize(const Vec3& value) {
    if (value != size) {
        size = value;
        ShapeChanged();
    }
}

}  // namespace platform
