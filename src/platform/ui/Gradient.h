#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

// A colour gradient over 0..1, blended linearly between its keys and held
// flat before the first key and after the last. Keys are given as `times`
// (ascending) and `colors`, four floats (r, g, b, a) per key, because data
// files describe lists of plain numbers. Without keys it is white.
class Gradient final : public Component {
public:
    FREEZESHOT_COMPONENT(Gradient)

    std::vector<float> times;
    std::vector<float> colors;

    void DescribeFields(FieldVisitor& fields) override;

    Vec4 Evaluate(float t) const;
    void AddKey(float time, const Vec4& color);
};

}  // namespace platform
