#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GameObject;

// Position, rotation and scale of a game object, relative to its parent.
// Parent and children are objects of the same scene; the scene keeps them
// consistent when an object is destroyed. World values are computed from the
// chain of parents on each call (cheap for the shallow trees of this game).
class Transform {
public:
    explicit Transform(GameObject& owner) : _owner(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    GameObject& GetGameObject() const { return _owner; }

    const Vec3& LocalPosition() const { return _localPosition; }
    void SetLocalPosition(const Vec3& position) { _localPosition = position; }
    const Quat& LocalRotation() const { return _localRotation; }
    void SetLocalRotation(const Quat& rotation) { _localRotation = glm::normalize(rotation); }
    const Vec3& LocalScale() const { return _localScale; }
    void SetLocalScale(const Vec3& scale) { _localScale = scale; }
    Vec3 LocalEulerAngles() const { return EulerFromQuat(_localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(QuatFromEuler(degrees)); }

    Vec3 Position() const;
    void SetPosition(const Vec3& position);
    Quat Rotation() const;
    void SetRotation(const Quat& rotation);
    Vec3 EulerAngles() const { return EulerFromQuat(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(QuatFromEuler(degrees)); }
    // Product of the scales up the chain (exact for unrotated or uniform scales).
    Vec3 LossyScale() const;

    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Right() const { return Rotation() * kRight; }
    Vec3 Up() const { return Rotation() * kUp; }

    // Turns about this object's own axis (local space), in degrees.
    void Rotate(const Vec3& axis, float degrees);
    void RotateAboutUp(float degrees) { Rotate(kUp, degrees); }
    void LookAt(const Vec3& worldTarget, const Vec3& up = kUp);

    Mat4 LocalToWorld() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

    Transform* Parent() const { return _parent; }
    // keepWorldPose: the object stays where it is in the world.
    void SetParent(Transform* parent, bool keepWorldPose = true);
    // Leaves the parent, keeping the world pose.
    void Detach() { SetParent(nullptr, true); }
    const std::vector<Transform*>& Children() const { return _children; }
    int ChildCount() const { return static_cast<int>(_children.size()); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path "a/b/c" of names.
    Transform* Find(const std::string& path) const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class Scene;

    GameObject& _owner;
    Vec3 _localPosition{0.0f};
    Quat _localRotation = IdentityQuat();
    Vec3 _localScale{1.0f};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
};

}  // namespace platform
