#pragma once

#include "platform/core/Math.h"

namespace platform {

class Collider;
class GameObject;
class Rigidbody;

// What a ray hit. The pointers name live objects of the active scene and are
// good for the rest of the frame only: keep a Ref to hold on to one.
struct RaycastHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};  // unit, facing back toward the ray
    float distance = 0.0f;
    Collider* collider = nullptr;
    // The collider's own object.
    GameObject* gameObject = nullptr;
    // The rigid body the collider belongs to (on its object or an ancestor), if any.
    Rigidbody* rigidbody = nullptr;
    // The object of that rigid body, or the collider's own object when it
    // belongs to none: a collider on a child of a body reports the body's
    // object, which is what a shot tells its targets apart by (tag and name).
    GameObject* bodyObject = nullptr;
};

}  // namespace platform
