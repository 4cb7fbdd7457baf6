#pragma once

#include <vector>

#include "platform/core/Math.h"

namespace platform {

class Button;
class Canvas;
class Scene;
class Widget;

// Every shown, enabled widget under a root screen canvas, back to front:
// canvases by ascending sortOrder (ties in scene order), then depth first,
// parents before their children and siblings by (order, sibling index). This
// is the order a renderer draws in; widgets outside any canvas are not
// drawn, and world canvases are left to the renderer's world pass.
std::vector<Widget*> UiDrawOrder(const Scene& scene);
// The shown, enabled widgets of one canvas's tree, back to front; none when
// the canvas itself is hidden.
std::vector<Widget*> UiDrawOrder(const Canvas& root);

// The widgets under a screen point (pixels from the bottom-left), front-most
// first, keeping only those that take rays (Widget::TakesRays); widgets in
// the world take none.
std::vector<Widget*> UiRaycast(const Scene& scene, Vec2 screenPoint);

// What a tap at a screen point did.
struct UiPress {
    Widget* hit = nullptr;     // the front-most widget under the point, if any
    Button* button = nullptr;  // the button it reached, if any
    bool clicked = false;      // the button was interactable and ran its bindings
};

// A tap: the front-most widget under the point takes it, and it goes to the
// nearest enabled Button on that widget's object or an ancestor. A widget
// that takes rays blocks what is behind it even without a button (a panel
// over a button swallows the tap), and a button that is not interactable
// stops the tap there.
UiPress UiPressAt(Scene& scene, Vec2 screenPoint);
// Where a tap at the point would go, without clicking anything.
UiPress UiTargetAt(const Scene& scene, Vec2 screenPoint);

}  // namespace platform
