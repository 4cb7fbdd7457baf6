#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/ui/UiRect.h"

namespace platform {

// The rectangle of a piece of the user interface, laid out inside the
// rectangle of the nearest ancestor that has a Widget (the Canvas at the
// root; the whole screen for a widget with no ancestor widget).
//
// Anchors are fractions of the parent rectangle: equal anchors pin a point
// and sizeDelta is the size; apart, they stretch the widget and sizeDelta is
// added to the stretched size. anchoredPosition moves the pivot away from
// its anchored spot. Pixel values are canvas pixels, multiplied by the
// canvas's scale factor on the way to the screen. The object's Transform
// plays no part in the layout or the hit test (its scale is for the
// renderer's punch effects only).
//
// Drawing runs parents before children and siblings by (order, sibling
// index), so later siblings and deeper children are in front. A plain widget
// takes no rays unless raycastTarget is set; an Image or a Text on the same
// object makes it take them (their own raycastTarget, on by default).
class Widget : public Component {
public:
    FREEZESHOT_COMPONENT(Widget)

    void DescribeFields(FieldVisitor& fields) override;

    // Screen pixels from the bottom-left corner; under a world canvas,
    // that canvas's pixels from its own bottom-left corner.
    UiRect ScreenRect() const;
    // Canvas pixels to screen pixels (the root canvas's scale factor).
    float ScaleFactor() const;
    // True when a tap on this widget's rectangle lands on it.
    bool TakesRays() const;
    // The nearest ancestor with a live Widget, or null.
    Widget* ParentWidget() const;

    Vec2 AnchoredPosition() const { return anchoredPosition; }
    void SetAnchoredPosition(Vec2 position) { anchoredPosition = position; }
    Vec2 SizeDelta() const { return sizeDelta; }
    void SetSizeDelta(Vec2 size) { sizeDelta = size; }
    int Order() const { return order; }
    void SetOrder(int value) { order = value; }

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};
    // Among siblings, lower draws first; ties keep the sibling order.
    int order = 0;
    bool raycastTarget = false;

protected:
    // The rectangle and the scale factor that applies inside it.
    virtual UiRect Layout(float& scaleFactor) const;
};

}  // namespace platform
