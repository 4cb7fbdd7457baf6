#pragma once

#include "platform/physics/Collider.h"

namespace platform {

// A box of `size` (full edge lengths, local axes) around `center`.
class BoxCollider : public Collider {
public:
    FREEZESHOT_COMPONENT(BoxCollider)

    void DescribeFields(FieldVisitor& fields) override;
    ColliderShape BuildShape(const Vec3& scale) const override;

    const Vec3& Size() const { return size; }
    void SetSize(const Vec3& value);

    Vec3 size{1.0f};
};

}  // namespace platform
