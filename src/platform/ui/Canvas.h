#pragma once

#include "platform/core/FieldVisitor.h"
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
//
// A root canvas in World render mode is a panel in the scene instead (a bar
// over a figure's head): its rectangle is sizeDelta canvas pixels from
// (0, 0), shown worldSize units large with its pivot at the object's world
// position, always square to the view of the camera drawing it. The
// renderer puts it under the screen canvases; it takes no taps, and
// sortOrder and the screen scaling do nothing for it.
class Canvas : public Widget {
public:
    FREEZESHOT_COMPONENT(Canvas)

    enum class RenderMode { Screen, World };
    static const EnumNames& RenderModeNames();

    void DescribeFields(FieldVisitor& fields) override;

    // A root canvas: no ancestor widget.
    bool IsRoot() const { return ParentWidget() == nullptr; }
    // A root canvas drawn in the scene rather than over the screen.
    bool InWorld() const { return renderMode == RenderMode::World && IsRoot(); }
    int SortOrder() const { return sortOrder; }
    void SetSortOrder(int value) { sortOrder = value; }

    int sortOrder = 0;
    Vec2 referenceResolution{0.0f};
    float matchWidthOrHeight = 0.0f;
    RenderMode renderMode = RenderMode::Screen;
    Vec2 worldSize{1.0f, 1.0f};

protected:
    UiRect Layout(float& scaleFactor) const override;

private:
    float ComputeScaleFactor() const;
};

}  // namespace platform
