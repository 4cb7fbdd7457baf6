#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

// Pixels on the CPU: rows from the top, four bytes per pixel (r, g, b, a),
// straight (not premultiplied) alpha, as PNG files and image viewers have it.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool Empty() const { return width <= 0 || height <= 0; }
    // Channels in [0, 1]; (x, y) must be inside the image.
    Vec4 At(int x, int y) const {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
        return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
    }
};

}  // namespace platform
