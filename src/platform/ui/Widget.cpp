#include "platform/ui/Widget.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace platform {

void Widget::DescribeFields(FieldVisitor& fields) {
    fields.Field("anchorMin", anchorMin);
    fields.Field("anchorMax", anchorMax);
    fields.Field("pivot", pivot);
    fields.Field("anchoredPosition", anchoredPosition);
    fields.Field("sizeDelta", sizeDelta);
    fields.Field("order", order);
    fields.Field("raycastTarget", raycastTarget);
}

UiRect Widget::ScreenRect() const {
    float scale = 1.0f;
    return Layout(scale);
}

float Widget::ScaleFactor() const {
    float scale = 1.0f;
    Layout(scale);
    return scale;
}

Widget* Widget::ParentWidget() const {
    for (Transform* t = GetTransform().Parent(); t != nullptr; t = t->Parent()) {
        if (auto* widget = t->GetGameObject().GetComponent<Widget>()) {
            return widget;
        }
    }
    return nullptr;
}

UiRect Widget::Layout(float& scaleFactor) const {
    UiRect parentRect{Vec2(0.0f), GetEngine().ScreenSize()};
    scaleFactor = 1.0f;
    if (const Widget* parent = ParentWidget()) {
        parentRect = parent->Layout(scaleFactor);
    }
    const Vec2 parentSize = parentRect.Size();
    const Vec2 lowAnchor = parentRect.min + anchorMin * parentSize;
    const Vec2 highAnchor = parentRect.min + anchorMax * parentSize;
    const Vec2 size = (highAnchor - lowAnchor) + sizeDelta * scaleFactor;
    const Vec2 pivotAt = lowAnchor + (highAnchor - lowAnchor) * pivot + anchoredPosition * scaleFactor;
    UiRect rect;
    rect.min = pivotAt - size * pivot;
    rect.max = rect.min + size;
    return rect;
}

bool Widget::TakesRays() const {
    if (!IsActiveAndEnabled() || DestroyPending()) {
        return false;
    }
    if (raycastTarget) {
        return true;
    }
    for (Graphic* graphic : GetGameObject().GetComponents<Graphic>()) {
        if (graphic->raycastTarget && graphic->Enabled()) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
