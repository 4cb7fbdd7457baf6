#include "platform/ui/Canvas.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"

namespace platform {

const EnumNames& Canvas::RenderModeNames() {
    static const EnumNames names{{"Screen", "World"}};
    return names;
}

void Canvas::DescribeFields(FieldVisitor& fields) {
    Widget::DescribeFields(fields);
    fields.Field("sortOrder", sortOrder);
    fields.Field("referenceResolution", referenceResolution);
    fields.Field("matchWidthOrHeight", matchWidthOrHeight);
    fields.Field("renderMode", renderMode, RenderModeNames());
    fields.Field("worldSize", worldSize);
}

UiRect Canvas::Layout(float& scaleFactor) const {
    if (!IsRoot()) {
        return Widget::Layout(scaleFactor);
    }
    if (renderMode == RenderMode::World) {
        scaleFactor = 1.0f;
        return UiRect{Vec2(0.0f), sizeDelta};
    }
    scaleFactor = ComputeScaleFactor();
    return UiRect{Vec2(0.0f), GetEngine().ScreenSize()};
}

float Canvas::ComputeScaleFactor() const {
    const Vec2 screen = GetEngine().ScreenSize();
    if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f || screen.x <= 0.0f ||
        screen.y <= 0.0f) {
        return 1.0f;
    }
    // Blending the logarithms keeps a screen twice as wide and half as tall
    // at a factor of 1 when matching halfway.
    const float match = Clamp01(matchWidthOrHeight);
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(logWidth + (logHeight - logWidth) * match);
}

}  // namespace platform
