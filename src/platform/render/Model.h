#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/FigurePose.h"
#include "platform/render/PrimitiveMesh.h"

namespace platform {

// One primitive of a composed model, placed in its bone's frame (or the
// model's own frame when it names no bone).
struct ModelPart {
    std::string bone;
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    Vec3 size{1.0f};
    Vec3 offset{0.0f};
    Vec3 rotation{0.0f};  // Euler degrees
    int slot = 0;         // which of the renderer's materials it takes
    Limb limb = Limb::None;
    Mat4 local{1.0f};  // offset, rotation and size as one matrix
};

// A model file parsed (see ModelLibrary for the format).
struct Model {
    Model() {
        pivots.fill(Vec3(0.0f));
        rest.fill(IdentityQuat());
    }

    std::string name;
    std::vector<ModelPart> parts;
    // Where each limb turns, in the frame of the bone its parts follow.
    std::array<Vec3, kLimbCount> pivots;
    // How each limb turns from the model's own rest to the pose's (arms
    // down at the sides), for rigs whose arms rest spread out.
    std::array<Quat, kLimbCount> rest;
    // Where the upper body bends, in the figure root's frame.
    Vec3 waist{0.0f, 1.0f, 0.0f};
    // Half the widest reach of the parts across x-z of the model's frame:
    // how big a shadow it throws.
    float footprint = 0.5f;
};

}  // namespace platform
