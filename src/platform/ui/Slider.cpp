#include "platform/ui/Slider.h"

#include <algorithm>

#include "platform/core/Fields.h"
#include "platform/ui/Image.h"

namespace platform {

void Slider::DescribeFields(FieldVisitor& fields) {
    fields.Field("minValue", minValue);
    fields.Field("maxValue", maxValue);
    fields.Field("value", value);
    fields.Field("fillImage", fillImage);
}

void Slider::Awake() {
    SetValue(value);
}

void Slider::SetValue(float v) {
    value = maxValue > minValue ? std::clamp(v, minValue, maxValue) : minValue;
    Refresh();
}

void Slider::SetMaxValue(float max) {
    maxValue = max;
    minValue = std::min(minValue, maxValue);
    SetValue(value);
}

void Slider::SetMinValue(float min) {
    minValue = min;
    maxValue = std::max(minValue, maxValue);
    SetValue(value);
}

float Slider::NormalizedValue() const {
    return maxValue > minValue ? (value - minValue) / (maxValue - minValue) : 0.0f;
}

void Slider::Refresh() {
    if (Image* image = fillImage.Get()) {
        image->SetFillAmount(NormalizedValue());
    }
}

}  // namespace platform
