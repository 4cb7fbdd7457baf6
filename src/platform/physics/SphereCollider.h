#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A ball of `radius` around `center`; the largest scale axis scales it.
class SphereCollider : public Collider {
public:
    FREEZESHOT_COMPONENT(SphereCollider)

    void DescribeFields(FieldVisitor& fields) override;
    ColliderShape BuildShape(const Vec3& scale) const override;

    float Radius() const { return radius; }
    void SetRadius(float value);

    float radius = 0.5f;
};

}  // namespace platform
