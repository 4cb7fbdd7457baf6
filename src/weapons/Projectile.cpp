/*
 * Carries a projectile from launch to removal. Fire stores the flight data and sets the flags
 * Update waits for, so before it nothing moves and the time limit does not run. OnTriggerEnter
 * deals hits and starts the explosion, while Update reports misses. The flags _exploded and
 * _missTold keep either marker from being shown twice and a miss from following an explosion.
 */
#include "weapons/Projectile.h"

#include "contestants/Boss.h"
#include "contestants/NpcController.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/render/components/ParticleEffect.h"
#include "presentation/HitMarker.h"
#include "presentation/SoundManager.h"

namespace game {

namespace {
constexpr double kAfterExplosion = 0.6;
}

void Projectile::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("timeLimit", timeLimit);
}

void Projectile::Fire(const platform::Vec3& direction, float speed,
                      platform::Ref<platform::ParticleEffect> explode, float aimDistance) {
    _explosion = explode;
    _aimDistance = aimDistance;
    _flown = 0.0f;
    _isActive = true;
    _fired = true;
    _direction = direction;
    _speed = speed;
}

void Projectile::Update() {
    if (!_isActive || !_fired) {
        return;
    }
    const float dt = GetTime().DeltaTime();
    platform::Transform& t = GetTransform();
    t.SetPosition(t.Position() + _direction * (_speed * dt));
    _flown += _speed * dt;
    // With an aim distance of 30 the miss is told once more than 34 units have been flown; a
    // distance of 0 leaves it to the time limit below.
    if (_aimDistance > 0.0f && _flown > _aimDistance + kMissMargin) {
        TellMiss();
    }
    t.SetLocalScale(t.LocalScale() + platform::Vec3(_traits.growthPerSecond * dt));
    // The trigger grows with the model.
    for (platform::Collider* collider : GetGameObject().GetComponents<platform::Collider>()) {
        collider->Rescale();
    }
    timeLimit -= dt;
    if (timeLimit <= 0.0f && !GetGameObject().DestroyPending()) {
        TellMiss();
        GetScene().Destroy(&GetGameObject());
    }
}

// Hits are dealt on every matching entry, even after the explosion; only the effects are limited
// to the first one.
void Projectile::OnTriggerEnter(platform::Collider& other) {
    platform::GameObject& object = other.GetGameObject();
    if (auto* npc = object.GetComponent<NpcController>()) {
        npc->TakeHit();
    } else if (Boss* boss = AsBoss(FindBoss(object))) {
        boss->TakeHit();
    } else {
        return;  // a guard, scenery: it flies on
    }
    PlayExplosionAnimation();
}

void Projectile::TellMiss() {
    if (_exploded || _missTold) {
        return;
    }
    _missTold = true;
    ShowHitMarker(GetScene(), HitKind::Miss);
}

void Projectile::PlayExplosionAnimation() {
    if (_exploded) {
        return;
    }
    // Set before the effect check, so a return there still counts as exploded: later hits add no
    // marker, and the projectile flies on until timeLimit removes it.
    _exploded = true;
    // Even after a miss was told: whatever it hits later is a hit too.
    ShowHitMarker(GetScene(), HitKind::Body);
    platform::ParticleEffect* explosion = _explosion.Get();
    if (explosion == nullptr && _traits.explosionNeedsEffect) {
        return;
    }
    if (explosion != nullptr) {
        explosion->GetTransform().SetPosition(GetTransform().Position());
        explosion->Play();
    }
    if (auto* sounds = SoundManager::Instance.Get()) {
        sounds->Play("Explosion");
    }
    GetScene().Destroy(&GetGameObject(), kAfterExplosion);
}

}  // namespace game
