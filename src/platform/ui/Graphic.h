#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class Widget;

// What Text and Image share: a colour (r, g, b, alpha in [0, 1]) and whether
// the widget it sits on takes rays. It draws inside the Widget of its own
// object; without one it is not drawn and takes no rays.
class Graphic : public Component {
public:
    void DescribeFields(FieldVisitor& fields) override;

    const Vec4& Color() const { return color; }
    void SetColor(const Vec4& value) { color = value; }
    float Alpha() const { return color.a; }
    // Clamped to [0, 1], so a fade that overshoots never leaves a colour the
    // renderer cannot blend.
    void SetAlpha(float alpha);

    // Null when the object has no Widget.
    Widget* GetWidget() const;

    Vec4 color{1.0f};
    bool raycastTarget = true;
};

}  // namespace platform
