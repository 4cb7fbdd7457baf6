#include "weapons/Boomstick.h"

#include "level/GeneralManager.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/ObjectCloner.h"
#include "platform/render/components/ParticleEffect.h"
#include "presentation/UIManager.h"
#include "weapons/BoomstickBullet.h"
#include "weapons/Fire.h"
#include "weapons/MouseLook.h"

namespace game {

Boomstick::Boomstick() : ScopedRifle(rifles::kBoomstick) {}

void Boomstick::DescribeFields(platform::FieldVisitor& fields) {
    ScopedRifle::DescribeFields(fields);
    fields.Field("rpgHead", rpgHead);
    fields.Field("bulletAmount", bulletAmount);
    fields.Field("bulletSpeed", bulletSpeed);
    fields.Field("fireParticle", fireParticle);
    fields.Field("explosionParticle", explosionParticle);
}

void Boomstick::Awake() {
    ScopedRifle::Awake();
    _rocketsPerLevel = bulletAmount;
}

void Boomstick::Start() {
    ScopedRifle::Start();
    MakeRockets();
}

void Boomstick::MakeRockets() {
    platform::GameObject* loaded = rpgHead.Get();
    if (loaded == nullptr) {
        return;
    }
    const platform::Transform& at = loaded->GetTransform();
    // As many copies as bulletAmount counts now; nothing refills them later.
    for (int i = 0; i < bulletAmount; ++i) {
        platform::GameObject* copy =
            platform::CloneObject(*loaded, &GetGameObject(), at.Position(), at.Rotation());
        if (copy == nullptr) {
            break;
        }
        copy->SetActive(false);
        rpgHeads.emplace_back(copy);
    }
}

platform::Routine Boomstick::FireGun() {
    if (auto* look = mouseLook.Get()) {
        look->ShakeCamera(shakeStrength, shakeDuration);
    }
    if (auto* manager = _generalManager.Get()) {
        manager->DisableTouch();
    }
    PlaySound("Boomstick");
    Launch();
    co_await _waitTime;
    AfterFire();
}

void Boomstick::Launch() {
    // GetPos counts the shot (and a miss with nothing under the crosshair,
    // when the rocket heads for the world origin).
    platform::Vec3 target(0.0f);
    if (auto* fire = _fire.Get()) {
        target = fire->GetPos();
    }
    const platform::Vec3 from = GetTransform().Position();
    const platform::Vec3 offset = target - from;
    const float length = glm::length(offset);
    const platform::Vec3 direction = length > 0.0f ? offset / length : GetTransform().Forward();
    if (auto* loaded = rpgHead.Get()) {
        loaded->SetActive(false);
    }
    bulletAmount -= 1;
    if (auto* ui = GetScene().FindObjectOfType<UIManager>(true)) {
        ui->ShowRocketCount(bulletAmount, _rocketsPerLevel);
    }
    platform::GameObject* rocket = nullptr;
    while (rocket == nullptr && !rpgHeads.empty()) {
        rocket = rpgHeads.front().Get();
        rpgHeads.erase(rpgHeads.begin());
    }
    if (rocket == nullptr) {
        return;  // fewer copies than bulletAmount said: nothing to launch
    }
    rocket->SetActive(true);
    rocket->GetTransform().Detach();
    // Point the rocket where it flies, so its model and trail line up.
    rocket->GetTransform().LookAt(rocket->GetTransform().Position() + direction);
    platform::ParticleEffect* flash = fireParticle.Get();
    if (flash != nullptr) {
        flash->GetTransform().Detach();
        flash->GetTransform().SetPosition(rocket->GetTransform().Position());
    }
    if (auto* explosion = explosionParticle.Get()) {
        explosion->GetTransform().Detach();
    }
    if (auto* bullet = rocket->GetComponent<BoomstickBullet>()) {
        // No aim point (the sky): only the rocket's time tells a miss.
        const float aimDistance = target == platform::Vec3(0.0f) ? 0.0f : length;
        bullet->Fire(direction, static_cast<float>(bulletSpeed), explosionParticle, aimDistance);
    }
    rocket->SetLayer(0);
    if (flash != nullptr) {
        flash->Play();
    }
}

platform::Routine Boomstick::WaitFireRate() {
    PlaySound("BoomstickReload");
    // Shown again even with no rockets left: the launcher looks loaded.
    if (auto* loaded = rpgHead.Get()) {
        loaded->SetActive(true);
    }
    co_await platform::WaitForSeconds{fireRate};
    EnableGun();
}

}  // namespace game
