#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class FieldVisitor;
class Rigidbody;

// A rag-doll joint: holds the Rigidbody on its own object to `connectedBody`
// at `anchor` (local space of this object), letting it twist about `axis` by
// up to twistLimit degrees either way and swing away from it within a cone
// of swing1Limit degrees (toward swingAxis) and swing2Limit degrees (across
// both). With connectedBody left empty the joint holds the body to the world;
// once the body it named is destroyed it holds nothing.
//
// The bodies' poses when the joint joins the physics world (at the next
// step or query after OnEnable) are the joint's rest pose. The fields are
// read at that moment; after it, call Rebuild() to take changes. A joint
// between two kinematic bodies costs nothing until one of them turns dynamic.
class CharacterJoint : public Component {
public:
    FREEZESHOT_COMPONENT(CharacterJoint)

    void DescribeFields(FieldVisitor& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    Rigidbody* ConnectedBody() const { return connectedBody.Get(); }
    void SetConnectedBody(Rigidbody* body);
    // Takes changed fields, with the bodies' present poses as the rest pose.
    void Rebuild();
    // Whether the joint is holding its bodies together (as of the last step or query).
    bool IsHolding() const;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0.0f};
    Vec3 axis{1.0f, 0.0f, 0.0f};
    Vec3 swingAxis{0.0f, 1.0f, 0.0f};
    float twistLimit = 20.0f;
    float swing1Limit = 40.0f;
    float swing2Limit = 40.0f;

private:
    friend class PhysicsRecords;
    std::uint64_t _physicsId = 0;
};

}  // namespace platform
