#pragma once

#include "platform/ui/Widget.h"

namespace platform {

// The root of a widget tree: its rectangle is the whole screen (the engine's
// ScreenSize, whatever its own anchors say). Canvases draw in ascending
// sortOrder, ties in scene order, so a higher sortOrder is hit first.
//
// With a referenceResolution the canvas scales its widgets' pixel values so
// a layout made for that resolution fits any screen: matchWidthOrHeight 0
// follows the width, 1 the height, between them a geometric blend of both.
// Without one (zero), a canvas pixel is a screen pixel.
//
// A canvas inside another widget tree is laid out and drawn as an ordinary
// widget of that tree; its sortOrder and scaling then do nothing.
class Canvas : public Widget {
public:
    FREEZESHOT_COMPONENT(Canvas)

    void DescribeFields(FieldVisitor& fields) override;

    // A root canvas: no ancestor widget.
    bool IsRoot() const { return ParentWidget() == nullptr; }
    int SortOrder() const { return sortOrder; }
    void SetSortOrder(int value) { sortOrder = value; }

    int sortOrder = 0;
    Vec2 referenceResolution{0.0f};
    float matchWidthOrHeight = 0.0f;

protected:
    UiRect Layout(float& scaleFactor) const override;

private:
    float ComputeScaleFactor() const;
};

}  // namespace platform
