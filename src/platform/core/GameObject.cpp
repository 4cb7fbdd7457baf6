#include "platform/core/GameObject.h"

#include "platform/core/Scene.h"

namespace platform {

GameObject::GameObject(Scene& scene, std::string name)
    : _scene(scene), _name(std::move(name)), _transform(*this) {}

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> component) {
    component->_gameObject = this;
    Component& raw = *component;
    _components.push_back(std::move(component));
    _scene.RegisterComponent(raw);
}

void GameObject::SetActive(bool active) {
    if (_activeSelf == active) {
        return;
    }
    _activeSelf = active;
    RefreshActiveInHierarchy();
}

void GameObject::OnParentChanged() {
    RefreshActiveInHierarchy();
}

void GameObject::RefreshActiveInHierarchy() {
    const Transform* parent = _transform.Parent();
    const bool now = _activeSelf && (parent == nullptr || parent->GetGameObject().ActiveInHierarchy());
    if (now == _activeInHierarchy) {
        return;
    }
    _activeInHierarchy = now;
    // Index loop: a hook may add components to this object.
    for (size_t i = 0; i < _components.size(); ++i) {
        Component& c = *_components[i];
        if (c._enabled) {
            _scene.ActivationChanged(c, now);
        } else if (!now) {
            // Only enabled components hear of it, but a hidden object's
            // routines end whether or not their component is enabled.
            _scene.Routines().StopAll(c.GetHandle());
        }
    }
    const auto children = _transform.Children();
    for (Transform* child : children) {
        child->GetGameObject().RefreshActiveInHierarchy();
    }
}

}  // namespace platform
