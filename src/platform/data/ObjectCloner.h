#pragma once

#include "platform/core/Math.h"

namespace platform {

class GameObject;

// A copy of a live object and its children, as if it had been a template:
// names, tags, layers, active flags, local poses and every component with
// its described values. References held by the copied components are left
// at their defaults (they would name the original's objects). The copy goes
// under `parent` (or the root) at the given world pose, and its components
// run Awake and OnEnable once all of it exists. Null, with the reason
// logged, when the original holds something no template could describe.
GameObject* CloneObject(GameObject& original, GameObject* parent, const Vec3& position, const Quat& rotation);

}  // namespace platform
