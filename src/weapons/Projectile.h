#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
class Collider;
class ParticleEffect;
}  // namespace platform

namespace game {

// Everything in which the two projectiles differ.
struct ProjectileTraits {
    // Growth of the local scale, per second of flight, on each axis.
    float growthPerSecond;
    // Without an explosion effect the explosion only marks itself done (no
    // sound, no removal) instead of still sounding and going.
    bool explosionNeedsEffect;
};

namespace projectiles {
// A rocket grows fast as it flies away, so it keeps its size on screen.
inline constexpr ProjectileTraits kBoomstickBullet{25.0f, false};
inline constexpr ProjectileTraits kRayDriverBullet{1.2f, true};
}  // namespace projectiles

// The shared body of the two projectiles (BoomstickBullet, RayDriverBullet):
// once Fire is called it flies straight at constant speed and grows, and it
// is removed when its time limit runs out. A contestant or the boss entering
// its trigger takes a hit, and the first such hit explodes it: the shared
// explosion effect moves to it and plays, "Explosion" sounds once, and the
// projectile goes 0.6 seconds later, flying on and hitting whatever else it
// touches meanwhile. Guards and scenery do nothing: it flies through them.
class Projectile : public platform::Component {
public:
    explicit Projectile(const ProjectileTraits& traits) : _traits(traits) {}

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // Launches it along the unit `direction` at `speed` units per second;
    // `explode` is the effect played where it explodes. The shooter's hit
    // marker shows a hit at the first explosion, and a miss once it has flown
    // kMissMargin past `aimDistance` (the aim point; 0 when there was none) or
    // its time runs out without one: a rocket that flies past the boss is
    // told as a miss while the boss is still in view.
    void Fire(const platform::Vec3& direction, float speed, platform::Ref<platform::ParticleEffect> explode,
              float aimDistance = 0.0f);
    static constexpr float kMissMargin = 4.0f;

    bool IsActive() const { return _isActive; }
    bool Fired() const { return _fired; }
    bool Exploded() const { return _exploded; }
    const platform::Vec3& Direction() const { return _direction; }

    // Seconds of flight left; set in the scene, 6 unless told.
    float timeLimit = 6.0f;

private:
    void PlayExplosionAnimation();
    void TellMiss();

    const ProjectileTraits& _traits;
    platform::Ref<platform::ParticleEffect> _explosion;
    platform::Vec3 _direction{0.0f};
    bool _isActive = false;
    bool _fired = false;
    float _speed = 0.0f;
    bool _exploded = false;
    bool _missTold = false;
    float _aimDistance = 0.0f;
    float _flown = 0.0f;
};

}  // namespace game
