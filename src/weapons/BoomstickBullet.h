#pragma once

#include "weapons/Projectile.h"

namespace game {

// The rocket of the Boomstick launcher: flies, grows fast (so it keeps its
// size on screen as it flies away) and explodes once on the first contestant
// or boss it touches. Its differences from its twin are
// projectiles::kBoomstickBullet.
class BoomstickBullet final : public Projectile {
public:
    FREEZESHOT_COMPONENT(BoomstickBullet)

    BoomstickBullet() : Projectile(projectiles::kBoomstickBullet) {}
};

}  // namespace game
