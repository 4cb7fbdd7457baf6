#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/physics/ColliderShape.h"

namespace platform {

class FieldVisitor;
class Rigidbody;

// The base of the collider components. A collider belongs to the nearest
// enabled Rigidbody on its object or an ancestor and moves with that body;
// without one it is a fixed or kinematic solid that follows its object's
// transform on every physics step. A trigger is never solid: it reports
// OnTriggerEnter to the components of both objects when something starts
// overlapping it, and rays pass through it unless the physics system says
// otherwise. Colliders of one line of descent (an object and its ancestors)
// never meet: a rag-doll's limbs overlap each other and their figure's
// trigger by construction.
//
// The fields are read when the collider joins the physics world (OnEnable);
// change them afterwards through the setters, which rebuild it. The object's
// scale, and where the collider sits on its body, are read at the same moments.
class Collider : public Component {
public:
    void DescribeFields(FieldVisitor& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool trigger);
    // In the object's local space.
    const Vec3& Center() const { return center; }
    void SetCenter(const Vec3& localCenter);
    // Rebuilds the shape when the object's scale changed since it was built
    // (an object that grows); the collider keeps its identity, so overlaps
    // already reported are not reported again.
    void Rescale();

    // The nearest enabled Rigidbody on this object or an ancestor; null when
    // the collider stands on its own.
    Rigidbody* AttachedRigidbody() const;

    // The shape in the collider's frame, scaled by `scale` (the object's).
    virtual ColliderShape BuildShape(const Vec3& scale) const = 0;

    bool isTrigger = false;
    Vec3 center{0.0f};

protected:
    // Subclasses call this when a dimension changes at run time.
    void ShapeChanged();

private:
    Vec3 _builtScale{1.0f};  // the scale the shape was last built for
    friend class PhysicsRecords;
    std::uint64_t _physicsId = 0;
};

}  // namespace platform
