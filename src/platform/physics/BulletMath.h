#pragma once

// Private to the physics folder: names Bullet types.

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/TransformTracker.h"

namespace platform {

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToVec3(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// The Bullet frame of an object pose shifted by a local offset (a collider's
// centre, a body's centre of mass).
inline btTransform ToBt(const TransformTracker::Pose& pose, const Vec3& offset) {
    return btTransform(ToBt(pose.rotation), ToBt(pose.position + pose.rotation * offset));
}

}  // namespace platform
