#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A capsule around `center` along one local axis (`direction`: 0 = x,
// 1 = y, 2 = z). `height` is the whole length, end caps included; a height
// below twice the radius leaves a ball.
class CapsuleCollider : public Collider {
public:
    FREEZESHOT_COMPONENT(CapsuleCollider)

    void DescribeFields(FieldVisitor& fields) override;
    ColliderShape BuildShape(const Vec3& scale) const override;

    float Radius() const { return radius; }
    void SetRadius(float value);
    float Height() const { return height; }
    void SetHeight(float value);
    int Direction() const { return direction; }
    void SetDirection(int axis);

    float radius = 0.5f;
    float height = 2.0f;
    int direction = 1;
};

}  // namespace platform
