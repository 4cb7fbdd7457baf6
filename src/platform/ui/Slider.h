#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class Image;

// A value bar: a value kept within [minValue, maxValue] and reported
// normalised to 0..1. When a fill image is given, its fill amount follows
// the normalised value, which is how the bar shows.
class Slider final : public Component {
public:
    FREEZESHOT_COMPONENT(Slider)

    float minValue = 0.0f;
    float maxValue = 1.0f;
    float value = 0.0f;
    Ref<Image> fillImage;

    void DescribeFields(FieldVisitor& fields) override;
    void Awake() override;

    float Value() const { return value; }
    // Clamped into the range.
    void SetValue(float v);
    // Keeps the value within the new range.
    void SetMaxValue(float max);
    void SetMinValue(float min);
    // 0 when the range is empty.
    float NormalizedValue() const;

private:
    void Refresh();
};

}  // namespace platform
