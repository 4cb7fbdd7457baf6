#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// The sun: a directional light shining along its object's forward axis, and
// the ambient light that fills the shadows. The first active one in the scene
// lights it; a scene without one gets a soft default from above.
class Light final : public Component {
public:
    FREEZESHOT_COMPONENT(Light)

    void DescribeFields(FieldVisitor& fields) override;

    Vec4 color{1.0f, 0.97f, 0.92f, 1.0f};
    float intensity = 1.0f;
    Vec4 ambientColor{0.45f, 0.5f, 0.6f, 1.0f};
    // The sky colour the view clears to.
    Vec4 skyColor{0.55f, 0.75f, 0.95f, 1.0f};
};

}  // namespace platform
