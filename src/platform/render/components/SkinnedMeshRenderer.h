#pragma once

#include <string>

#include "platform/render/components/Renderer.h"

namespace platform {

// A figure's body: a composed model (assets/models/<model>.json) whose parts
// each follow a bone, an object found by name among the descendants of this
// renderer's parent (the figure's root), so the body moves with the rag-doll
// whether the animation or the physics moves the bones. A part without a bone
// follows the figure's root. Swapping the material list (the dead look) changes
// every part of that slot at once.
class SkinnedMeshRenderer final : public Renderer {
public:
    FREEZESHOT_COMPONENT(SkinnedMeshRenderer)

    void DescribeFields(FieldVisitor& fields) override;

    std::string model;
};

}  // namespace platform
