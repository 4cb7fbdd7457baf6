#pragma once

#include "weapons/Projectile.h"

namespace game {

// The ray gun's projectile, twin of the rocket: it grows slowly, and without
// an explosion effect its explosion only marks itself done. Nothing launches
// it by itself; its contact rule works on whatever object carries it. Its
// differences are projectiles::kRayDriverBullet.
class RayDriverBullet final : public Projectile {
public:
    FREEZESHOT_COMPONENT(RayDriverBullet)

    RayDriverBullet() : Projectile(projectiles::kRayDriverBullet) {}
};

}  // namespace game
