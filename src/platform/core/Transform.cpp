#include "platform/core/Transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <string>

#include "platform/core/GameObject.h"

namespace platform {

Mat4 Transform::LocalToWorld() const {
    Mat4 local = glm::translate(Mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                 glm::scale(Mat4(1.0f), _localScale);
    return _parent != nullptr ? _parent->LocalToWorld() * local : local;
}

Vec3 Transform::Position() const {
    return _parent != nullptr ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vec3& position) {
    _localPosition = _parent != nullptr ? _parent->InverseTransformPoint(position) : position;
}

Quat Transform::Rotation() const {
    return _parent != nullptr ? glm::normalize(_parent->Rotation() * _localRotation) : _localRotation;
}

void Transform::SetRotation(const Quat& rotation) {
    _localRotation =
        glm::normalize(_parent != nullptr ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

Vec3 Transform::LossyScale() const {
    return _parent != nullptr ? _parent->LossyScale() * _localScale : _localScale;
}

void Transform::Rotate(const Vec3& axis, float degrees) {
    _localRotation = glm::normalize(_localRotation * AngleAxis(degrees, axis));
}

void Transform::LookAt(const Vec3& worldTarget, const Vec3& up) {
    SetRotation(LookRotation(worldTarget - Position(), up));
}

// Level by level rather than through 4x4 matrices: each level is a scale, a
// turn and a shift, so the chain's inverse is each level's undone in turn,
// with no general matrix inverse. Hundreds of runners are placed this way
// every frame.
Vec3 Transform::TransformPoint(const Vec3& local) const {
    const Vec3 inParent = _localPosition + _localRotation * (_localScale * local);
    return _parent != nullptr ? _parent->TransformPoint(inParent) : inParent;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    const Vec3 inParent = _parent != nullptr ? _parent->InverseTransformPoint(world) : world;
    return (glm::conjugate(_localRotation) * (inParent - _localPosition)) / _localScale;
}

void Transform::SetParent(Transform* parent, bool keepWorldPose) {
    if (parent == _parent || parent == this || (parent != nullptr && parent->IsChildOf(*this))) {
        return;
    }
    const Vec3 worldPosition = Position();
    const Quat worldRotation = Rotation();
    const Vec3 worldScale = LossyScale();
    if (_parent != nullptr) {
        auto& siblings = _parent->_children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    _parent = parent;
    if (_parent != nullptr) {
        _parent->_children.push_back(this);
    }
    if (keepWorldPose) {
        SetPosition(worldPosition);
        SetRotation(worldRotation);
        const Vec3 parentScale = _parent != nullptr ? _parent->LossyScale() : Vec3(1.0f);
        _localScale = worldScale / parentScale;
    }
    _owner.OnParentChanged();
}

Transform* Transform::GetChild(int index) const {
    return index >= 0 && index < ChildCount() ? _children[static_cast<size_t>(index)] : nullptr;
}

Transform* Transform::Find(const std::string& path) const {
    const auto slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (Transform* child : _children) {
        if (child->GetGameObject().Name() == head) {
            if (slash == std::string::npos) {
                return child;
            }
            if (Transform* found = child->Find(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    for (const Transform* t = this; t != nullptr; t = t->_parent) {
        if (t == &ancestor) {
            return true;
        }
    }
    return false;
}

}  // namespace platform
