#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace platform {

// Axes: x right, y up, z forward. A positive turn about y takes forward
// toward right; a positive turn about x tilts forward downward.
using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 kRight{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 kUp{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 kForward{0.0f, 0.0f, 1.0f};

inline Quat IdentityQuat() {
    return Quat(1.0f, 0.0f, 0.0f, 0.0f);
}

// Euler angles in degrees: z is applied first, then x, then y.
Quat QuatFromEuler(const Vec3& degrees);
// Angles in [0, 360), matching QuatFromEuler.
Vec3 EulerFromQuat(const Quat& rotation);
Quat AngleAxis(float degrees, const Vec3& axis);
// The rotation that looks along `forward` with `up` roughly up.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);

float DeltaAngle(float fromDegrees, float toDegrees);
float MoveTowards(float current, float target, float maxDelta);
float Clamp01(float value);

}  // namespace platform
