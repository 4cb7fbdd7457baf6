#include "contestants/OldMan.h"

#include "contestants/HealthBar.h"
#include "level/GeneralManager.h"
#include "level/LevelTrace.h"
#include "level/MapInfo.h"
#include "platform/animation/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "progression/PlayerPrefManager.h"

namespace game {

namespace {
// The head comes off at this health or less, whatever maxHealth is.
constexpr float kHeadOffHealth = 50.0f;
// While it runs, where the boss is goes into the trace this often (game
// seconds), so a boss that stops short of its finish shows.
constexpr double kTraceRunEvery = 2.0;
}  // namespace

void OldMan::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("maxHealth", maxHealth);
    fields.Field("runSpeed", runSpeed);
    fields.Field("healthBar", healthBar);
    fields.Field("head", head);
    fields.Field("_animator", _animator);
    fields.Field("canvas", canvas);
    fields.Field("navMeshAgent", navMeshAgent);
}

void OldMan::Awake() {
    headOn = true;
    _rigidbodies = RagDoll::CollectBodies(GetGameObject());
}

void OldMan::Start() {
    _generalManager = GeneralManager::Instance.Get();
    EnableRagDoll(false);
    _currentHealth = maxHealth;
    if (HealthBar* bar = healthBar.Get()) {
        bar->SetMaxHealth(maxHealth);
    }
    MapInfo* map = GetGameObject().GetComponentInParent<MapInfo>();
    const platform::Transform* finish = map != nullptr ? map->GetRandomFinishDestination() : nullptr;
    _destination = finish != nullptr ? finish->Position() : GetTransform().Position();
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->speed = runSpeed;
        agent->SetEnabled(false);
    }
    if (GeneralManager* manager = _generalManager.Get()) {
        manager->AddBoss(&GetGameObject());
    }
    // Hidden until the boss phase activates it.
    GetGameObject().SetActive(false);
}

void OldMan::EnableRagDoll(bool set) {
    RagDoll::Enable(_animator.Get(), _rigidbodies, set);
}

void OldMan::Activate() {
    GetGameObject().SetActive(true);
    _isActive = true;
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(true);
        agent->SetDestination(_destination);
    }
    _sinceRunTraced = 0.0;
    LevelTrace::Boss(*this, "activated", _currentHealth);
}

void OldMan::Update() {
    if (!_isActive) {
        return;
    }
    _sinceRunTraced += GetTime().DeltaTime();
    if (_sinceRunTraced >= kTraceRunEvery) {
        _sinceRunTraced = 0.0;
        LevelTrace::Boss(*this, "run", _currentHealth);
    }
}

void OldMan::DeActivate() {
    Die();
}

platform::Vec3 OldMan::GetStartPos() {
    return GetTransform().Position();
}

void OldMan::TakeHit() {
    // A rocket still in flight after the death or the escape changes nothing.
    if (!_isActive) {
        return;
    }
    const GeneralManager* manager = _generalManager ? _generalManager.Get() : GeneralManager::Instance.Get();
    _currentHealth -= manager != nullptr ? manager->GetCurrentGunDamage() : 0.0f;
    if (HealthBar* bar = healthBar.Get()) {
        bar->SetHealth(_currentHealth);
    }
    LevelTrace::Boss(*this, "hit", _currentHealth);
    if (headOn && _currentHealth <= kHeadOffHealth) {
        headOn = false;
        LevelTrace::Boss(*this, "headoff", _currentHealth);
        TakeOffHead();
    }
    if (_currentHealth <= 0.0f) {
        Die();
    }
}

void OldMan::TakeOffHead() {
    platform::GameObject* h = head.Get();
    if (h == nullptr) {
        return;
    }
    h->GetTransform().Detach();
    // Hit resolution hurts the boss only through "OldMan" colliders, so shots
    // at the falling head no longer count.
    h->SetTag("Dead");
    if (platform::Rigidbody* body = h->GetComponent<platform::Rigidbody>()) {
        body->SetUseGravity(true);
        body->SetKinematic(false);
        const platform::Transform& self = GetTransform();
        body->AddForce(15.0f * self.Up() - self.Forward(), platform::ForceMode::Impulse);
        body->SetAngularVelocity(body->AngularVelocity() + platform::Vec3(-15.0f, 0.0f, 0.0f));
    }
}

void OldMan::Die() {
    if (PlayerPrefManager* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->Killed();
    }
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(false);
    }
    _isActive = false;
    LevelTrace::Boss(*this, "dead", _currentHealth);
    if (platform::GameObject* panel = canvas.Get()) {
        panel->SetActive(false);
    }
    if (GeneralManager* manager = GeneralManager::Instance.Get()) {
        manager->LevelPassed();
    }
    EnableRagDoll(true);
}

void OldMan::OnTriggerEnter(platform::Collider& other) {
    if (!_isActive || !other.GetGameObject().CompareTag("Finish")) {
        return;
    }
    _isActive = false;
    LevelTrace::Boss(*this, "escaped", _currentHealth);
    if (GeneralManager* manager = GeneralManager::Instance.Get()) {
        manager->BossEscaped();
    }
    // Frozen in its pose; the agent still carries it on and the bar stays.
    if (platform::Animator* animator = _animator.Get()) {
        animator->SetSpeed(0.0f);
    }
}

}  // namespace game
