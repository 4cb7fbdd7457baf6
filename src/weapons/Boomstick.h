#pragma once

#include <vector>

#include "platform/core/Ref.h"
#include "weapons/ScopedRifle.h"

namespace platform {
class GameObject;
class ParticleEffect;
}  // namespace platform

namespace game {

// The rocket launcher ("Boomstick"): the single-shot sequence of the rifles
// (press to scope in, release to fire, the scoped view held postFireTime,
// then fireRate) that launches a rocket toward the point under the
// crosshair instead of hitting by ray. It carries bulletAmount rockets per
// level, copied from the loaded rocket `rpgHead` before its first frame;
// once they are gone a release does nothing and the launcher stays scoped
// until it is put away. Scoped, it hides the gun-model view as a rifle does,
// so the launcher is never drawn over the scope.
//
// A launched rocket (BoomstickBullet) is detached and lives on its own:
// putting the launcher away does not stop it. The launch flash and the
// explosion effect are shared by every rocket of the launcher.
class Boomstick final : public ScopedRifle {
public:
    FREEZESHOT_COMPONENT(Boomstick)

    Boomstick();

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    // The rockets it started the level with.
    int RocketsPerLevel() const { return _rocketsPerLevel; }

    // Set in the scene: the rocket shown loaded (and the template of every
    // copy), the rockets of one level, their speed in units per second, the
    // launch flash and the explosion handed to each rocket.
    platform::Ref<platform::GameObject> rpgHead;
    int bulletAmount = 3;
    int bulletSpeed = 40;
    platform::Ref<platform::ParticleEffect> fireParticle;
    platform::Ref<platform::ParticleEffect> explosionParticle;

    // The rockets not yet launched, in launch order.
    std::vector<platform::Ref<platform::GameObject>> rpgHeads;

protected:
    bool ReadyToFire() const override { return bulletAmount > 0; }
    platform::Routine FireGun() override;
    platform::Routine WaitFireRate() override;

private:
    void MakeRockets();
    void Launch();

    int _rocketsPerLevel = 0;
};

}  // namespace game
