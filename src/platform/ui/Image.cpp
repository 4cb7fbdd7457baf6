#include "platform/ui/Image.h"

#include <cmath>

#include "platform/core/Fields.h"

namespace platform {

const EnumNames& Image::FillMethodNames() {
    static const EnumNames names{{"Horizontal", "Vertical", "Radial"}};
    return names;
}

void Image::DescribeFields(FieldVisitor& fields) {
    Graphic::DescribeFields(fields);
    fields.Field("picture", picture);
    fields.Field("fillAmount", _fillAmount);
    fields.Field("fillMethod", fillMethod, FillMethodNames());
    fields.Field("fillOrigin", fillOrigin);
    fields.Field("fillClockwise", fillClockwise);
}

void Image::Awake() {
    SetFillAmount(_fillAmount);
}

void Image::SetFillAmount(float amount) {
    // NaN would slip through a min/max clamp and poison the renderer's maths.
    _fillAmount = std::isnan(amount) ? 0.0f : Clamp01(amount);
}

}  // namespace platform
