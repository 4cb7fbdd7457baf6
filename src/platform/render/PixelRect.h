#pragma once

namespace platform {

// A rectangle of the framebuffer in whole pixels from the bottom left, as
// glScissor takes it.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

}  // namespace platform
