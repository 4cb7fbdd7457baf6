/*
 * Plays the end of a figure that takes no part in the race. TakeHit and KillTheGuard both lead to
 * Die, which turns the rag doll on, throws the body, and plays particles, sound and haptics. Only
 * TakeHit also counts a kill and fails the level. Start has to run before a death, because it
 * settles which way the body is thrown.
 */
#include "contestants/FailScenario.h"

#include "level/GeneralManager.h"
#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/services/Services.h"
#include "presentation/SoundManager.h"
#include "progression/PlayerPrefManager.h"

namespace game {

void FailScenario::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("impactPower", impactPower);
    fields.Field("deathParticle", deathParticle);
    fields.Field("bloodParticle", bloodParticle);
}

void FailScenario::Awake() {
    _rb = GetComponent<platform::Rigidbody>();
    _rigidbodies = RagDoll::CollectBodies(GetGameObject());
    _animator = GetComponent<platform::Animator>();
    // Needs the bodies and the animator found above; with false no push is given.
    EnableRagDoll(false);
}

void FailScenario::Start() {
    _generalManager = GeneralManager::Instance.Get();
    if (!GetGameObject().CompareTag("Guard")) {
        _direction = -_direction;
    }
}

// With impactPower 30 and a figure facing +z, a guard is pushed by (10, 0, 30) and another figure
// by (10, 0, -30). The push comes after the rag doll is switched on, so that it acts on a body
// already released from the animation.
void FailScenario::EnableRagDoll(bool set) {
    RagDoll::Enable(_animator.Get(), _rigidbodies, set);
    if (set) {
        if (platform::Rigidbody* body = _rb.Get()) {
            const platform::Vec3 push =
                GetTransform().Forward() * (impactPower * static_cast<float>(_direction)) +
                platform::kRight * (impactPower / 3.0f);
            body->AddForce(push, platform::ForceMode::Impulse);
        }
    }
}

void FailScenario::PlayParticle(bool set) {
    // Detached so the effect stays where the figure died while the body flies.
    auto play = [](platform::ParticleEffect* particle) {
        if (particle == nullptr) {
            return;
        }
        // Activated first, so an effect kept inactive in the scene can play.
        particle->GetGameObject().SetActive(true);
        particle->GetTransform().Detach();
        particle->Play();
    };
    play(deathParticle.Get());
    if (set) {
        play(bloodParticle.Get());
    }
}

void FailScenario::Die(bool blood) {
    EnableRagDoll(true);
    PlayParticle(blood);
    if (SoundManager* sound = SoundManager::Instance.Get()) {
        sound->Play("Gun");
    }
    if (auto* services = GetEngine().GetSystem<platform::Services>()) {
        services->Haptics().Warning();
    }
}

void FailScenario::UpdateKillCount() {
    if (PlayerPrefManager* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->Killed();
    }
}

void FailScenario::TakeHit() {
    UpdateKillCount();
    // Looks the manager up again if the one found in Start is gone or was not there yet.
    if (GeneralManager* manager = _generalManager ? _generalManager.Get() : GeneralManager::Instance.Get()) {
        manager->LevelFailed();
    }
    // Hit resolution plays its own blood at the hit point.
    Die(false);
}

void FailScenario::KillTheGuard() {
    StartRoutine(LateKill());
}

// The wait comes before everything, so the figure stands unchanged for 1.5 s.
platform::Routine FailScenario::LateKill() {
    co_await platform::WaitForSeconds{1.5};
    Die(true);
}

void FailScenario::Celebrate() {
    if (platform::Animator* animator = _animator.Get()) {
        animator->SetTrigger("Dance");
    }
}

}  // namespace game
