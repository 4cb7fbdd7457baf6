#include "platform/ui/Gradient.h"

#include <algorithm>

#include "platform/core/Fields.h"

namespace platform {

void Gradient::DescribeFields(FieldVisitor& fields) {
    fields.Field("times", times);
    fields.Field("colors", colors);
}

void Gradient::AddKey(float time, const Vec4& color) {
    times.push_back(time);
    colors.insert(colors.end(), {color.r, color.g, color.b, color.a});
}

Vec4 Gradient::Evaluate(float t) const {
    // A key without its four colour values (a short list in a data file) is
    // not a key.
    const std::size_t keys = std::min(times.size(), colors.size() / 4);
    auto colorAt = [this](std::size_t i) {
        return Vec4(colors[4 * i], colors[4 * i + 1], colors[4 * i + 2], colors[4 * i + 3]);
    };
    if (keys == 0) {
        return Vec4(1.0f);
    }
    if (t <= times[0]) {
        return colorAt(0);
    }
    for (std::size_t i = 1; i < keys; ++i) {
        if (t <= times[i]) {
            const float span = times[i] - times[i - 1];
            const float f = span > 0.0f ? (t - times[i - 1]) / span : 1.0f;
            return colorAt(i - 1) + (colorAt(i) - colorAt(i - 1)) * f;
        }
    }
    return colorAt(keys - 1);
}

}  // namespace platform
