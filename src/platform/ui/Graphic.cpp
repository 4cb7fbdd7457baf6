#include "platform/ui/Graphic.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Widget.h"

namespace platform {

void Graphic::DescribeFields(FieldVisitor& fields) {
    fields.Field("color", color);
    fields.Field("raycastTarget", raycastTarget);
}

void Graphic::SetAlpha(float alpha) {
    color.a = std::isnan(alpha) ? 0.0f : Clamp01(alpha);
}

Widget* Graphic::GetWidget() const {
    return GetGameObject().GetComponent<Widget>();
}

}  // namespace platform
