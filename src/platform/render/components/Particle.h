#pragma once

#include "platform/core/Math.h"

namespace platform {

// One point of an effect as the renderer draws it: a camera-facing disc.
struct Particle {
    Vec3 position{0.0f};
    float size = 0.1f;
    Vec4 color{1.0f};
};

}  // namespace platform
