#pragma once

#include "platform/core/Math.h"

namespace platform {

// What every pass of one camera's view needs: the camera and the light.
struct FrameUniforms {
    Mat4 viewProjection{1.0f};
    Vec3 cameraPosition{0.0f};
    Vec3 cameraRight{1.0f, 0.0f, 0.0f};
    Vec3 cameraUp{0.0f, 1.0f, 0.0f};
    Vec3 cameraForward{0.0f, 0.0f, 1.0f};
    // Unit vector toward the sun.
    Vec3 toSun{0.0f, 1.0f, 0.0f};
    Vec3 sunColor{1.0f};
    Vec3 ambient{0.45f, 0.5f, 0.6f};
    Vec3 skyTop{0.55f, 0.75f, 0.95f};
    Vec3 horizon{0.8f, 0.88f, 0.97f};
    // The warm light thrown up by the sand, seen on undersides.
    Vec3 groundBounce{0.5f, 0.42f, 0.33f};
    float fogStart = 60.0f;
    float fogEnd = 320.0f;
    float fogMax = 0.85f;
};

}  // namespace platform
