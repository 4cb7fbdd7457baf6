#pragma once

#include <string>

#include "platform/core/Math.h"
#include "platform/render/components/Renderer.h"

namespace platform {

// A mesh drawn at its object: either one primitive ("box", "sphere",
// "capsule", "cylinder", "cone", "plane") of the given size, or a composed
// model (assets/models/<model>.json, a list of primitive parts). `size` is
// the primitive's full extent along x, y and z (a capsule or cylinder is
// size.x wide and size.y tall; a plane lies in x-z); `offset` and `rotation`
// (Euler degrees) place it relative to the object. Parts of a model are
// placed in the object's frame and take their slot's material; for a model,
// `size` scales it as a whole (1, 1, 1 draws it as modelled).
class MeshRenderer final : public Renderer {
public:
    FREEZESHOT_COMPONENT(MeshRenderer)

    void DescribeFields(FieldVisitor& fields) override;

    std::string mesh;
    std::string model;
    Vec3 size{1.0f};
    Vec3 offset{0.0f};
    Vec3 rotation{0.0f};
};

}  // namespace platform
