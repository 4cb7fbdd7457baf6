#pragma once

#include <array>

#include "platform/core/Math.h"

namespace platform {

// A box of navigation geometry: `center` and `size` in the space that
// `toWorld` maps to the world. Kept apart from the pose so that a box with no
// height still knows which way is up.
struct NavMeshBox {
    Mat4 toWorld{1.0f};
    Vec3 center{0.0f};
    Vec3 size{1.0f};
    bool obstacle = false;

    // Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
    std::array<Vec3, 8> WorldCorners() const {
        const Vec3 half = size * 0.5f;
        std::array<Vec3, 8> corners;
        for (int i = 0; i < 8; ++i) {
            const Vec3 local = center + Vec3((i & 1) != 0 ? half.x : -half.x, (i & 2) != 0 ? half.y : -half.y,
                                             (i & 4) != 0 ? half.z : -half.z);
            corners[static_cast<size_t>(i)] = Vec3(toWorld * Vec4(local, 1.0f));
        }
        return corners;
    }
};

}  // namespace platform
