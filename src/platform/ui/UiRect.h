#pragma once

#include "platform/core/Math.h"

namespace platform {

// A rectangle in screen pixels, measured from the bottom-left corner.
struct UiRect {
    Vec2 min{0.0f};
    Vec2 max{0.0f};

    Vec2 Size() const { return max - min; }
    Vec2 Center() const { return (min + max) * 0.5f; }
    // Half-open, so a point on the border two rectangles share belongs to one
    // of them only; a rectangle of negative size contains nothing.
    bool Contains(Vec2 point) const {
        return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
    }
    bool operator==(const UiRect&) const = default;
};

}  // namespace platform
