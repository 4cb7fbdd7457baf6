#include "platform/ui/UiRaycast.h"

#include <algorithm>

#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

namespace platform {
namespace {

int SiblingOrder(const Transform& t) {
    const Widget* widget = t.GetGameObject().GetComponent<Widget>();
    return widget != nullptr ? widget->order : 0;
}

void Collect(const Transform& t, std::vector<Widget*>& out) {
    const GameObject& object = t.GetGameObject();
    if (!object.ActiveInHierarchy() || object.DestroyPending()) {
        return;
    }
    // A disabled widget is not drawn, but its children still are: they only
    // borrow its rectangle.
    if (Widget* widget = object.GetComponent<Widget>(); widget != nullptr && widget->Enabled()) {
        out.push_back(widget);
    }
    std::vector<const Transform*> children(t.Children().begin(), t.Children().end());
    std::stable_sort(children.begin(), children.end(), [](const Transform* a, const Transform* b) {
        return SiblingOrder(*a) < SiblingOrder(*b);
    });
    for (const Transform* child : children) {
        Collect(*child, out);
    }
}

}  // namespace

std::vector<Widget*> UiDrawOrder(const Canvas& root) {
    std::vector<Widget*> order;
    Collect(root.GetTransform(), order);
    return order;
}

std::vector<Widget*> UiDrawOrder(const Scene& scene) {
    std::vector<Canvas*> roots;
    for (Canvas* canvas : scene.FindObjectsOfType<Canvas>()) {
        if (canvas->Enabled() && canvas->IsRoot() && !canvas->InWorld()) {
            roots.push_back(canvas);
        }
    }
    std::stable_sort(roots.begin(), roots.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<Widget*> order;
    for (const Canvas* canvas : roots) {
        Collect(canvas->GetTransform(), order);
    }
    return order;
}

std::vector<Widget*> UiRaycast(const Scene& scene, Vec2 screenPoint) {
    std::vector<Widget*> drawn = UiDrawOrder(scene);
    std::vector<Widget*> hits;
    for (auto it = drawn.rbegin(); it != drawn.rend(); ++it) {
        if ((*it)->TakesRays() && (*it)->ScreenRect().Contains(screenPoint)) {
            hits.push_back(*it);
        }
    }
    return hits;
}

UiPress UiTargetAt(const Scene& scene, Vec2 screenPoint) {
    UiPress press;
    const std::vector<Widget*> hits = UiRaycast(scene, screenPoint);
    if (hits.empty()) {
        return press;
    }
    press.hit = hits.front();
    for (const Transform* t = &press.hit->GetTransform(); t != nullptr; t = t->Parent()) {
        for (Button* button : t->GetGameObject().GetComponents<Button>()) {
            if (button->Enabled()) {
                press.button = button;
                break;
            }
        }
        if (press.button != nullptr) {
            break;
        }
    }
    return press;
}

UiPress UiPressAt(Scene& scene, Vec2 screenPoint) {
    UiPress press = UiTargetAt(scene, screenPoint);
    if (press.button != nullptr) {
        press.clicked = press.button->Click();
    }
    return press;
}

}  // namespace platform
