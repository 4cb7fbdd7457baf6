#pragma once

#include "contestants/Boss.h"
#include "contestants/RagDoll.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
class Animator;
class GameObject;
class NavMeshAgent;
}  // namespace platform

namespace game {

class GeneralManager;
class HealthBar;

// The boss of every map: registers with the level manager and hides before
// the first frame, runs for a finish destination of its map once activated,
// loses the damage of the gun in hand at each hit, loses its head at 50
// health or less (the absolute value, whatever maxHealth is) and dies at 0 or
// less, which passes the level. Touching a "Finish" volume while running loses
// the level; the agent still carries the frozen figure on.
class OldMan final : public platform::Component, public Boss {
public:
    FREEZESHOT_COMPONENT(OldMan)

    float maxHealth = 0.0f;
    float runSpeed = 0.0f;
    platform::Ref<HealthBar> healthBar;
    // Carries one of the rag-doll's bodies; falls off at 50 health.
    platform::Ref<platform::GameObject> head;
    platform::Ref<platform::Animator> _animator;
    // The panel holding the health bar above the boss.
    platform::Ref<platform::GameObject> canvas;
    platform::Ref<platform::NavMeshAgent> navMeshAgent;
    bool headOn = false;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider& other) override;

    void Activate() override;
    // The same as Die().
    void DeActivate() override;
    platform::Vec3 GetStartPos() override;
    void TakeHit() override;
    void Die() override;

    float CurrentHealth() const { return _currentHealth; }
    bool IsActive() const { return _isActive; }
    const platform::Vec3& Destination() const { return _destination; }

private:
    void EnableRagDoll(bool set);
    void TakeOffHead();

    platform::Ref<GeneralManager> _generalManager;
    RagDoll::Bodies _rigidbodies;
    platform::Vec3 _destination{0.0f};
    float _currentHealth = 0.0f;
    bool _isActive = false;
    double _sinceRunTraced = 0.0;
};

}  // namespace game
