#pragma once

#include <optional>
#include <vector>

#include "contestants/RagDoll.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Animator;
class CharacterJoint;
class Collider;
class GameObject;
class NavMeshAgent;
class ParticleEffect;
class Rigidbody;
class SphereCollider;
}  // namespace platform

namespace game {

class MortNpc;
class SoundManager;

// The steps shared by the race's contestants (the game's NpcController and the
// tutorial's twin): running on green, stopping or failing to stop on red,
// moving again after a stop, being marked, finishing or escaping, and dying
// with the body left on the map. A twin supplies only where it differs: which
// manager it reports to, where its destinations come from, which statistics
// it keeps and how its head collider is found; those are the protected hooks
// below, and nothing else varies.
//
// A marked contestant (SuddenDeath()) broke the rule: killing it is a correct
// kill, killing any other loses the level. A dead contestant is never counted
// as failed again, marked or sent running by a delayed step that falls due
// after its death.
class ContestantBase : public platform::Component {
public:
    // Set in the scene.
    float minSpeed = 0.0f;
    float maxSpeed = 0.0f;
    // Percent, against a draw from 1 to 100; lowered by 0.2 at every sudden stop.
    float stopFailChance = 0.0f;
    // Percent, against a draw from 0 to 100, 2 s after a sudden stop.
    float lateStopFailChance = 0.0f;
    // Carries the head's sphere collider; named "mixamorig:Head" in the figure.
    platform::Ref<platform::GameObject> playerHead;
    platform::Ref<platform::ParticleEffect> deathParticle;
    platform::Ref<platform::NavMeshAgent> navMeshAgent;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void OnTriggerEnter(platform::Collider& other) override;

    // Assigned by the level manager at the start and at every light change:
    // true runs (new speed, agent on), false stops (possibly failing).
    bool Running() const { return _canRun; }
    void SetRunning(bool run);
    // The all-fail red light, called right after Running was set to false:
    // the head gets easier to hit and the contestant fails.
    void NpcFailForAll();
    // Hit anywhere (a shot, a rocket, an "RpgHead" contact). Only the first
    // hit kills; later ones only switch the agent off again.
    void TakeHit();
    // Hit on the head, after TakeHit(): the head flies off away from the
    // shooter at `sniperPos`. Does nothing once the head is gone.
    void TurnOffHead(const platform::Vec3& sniperPos);

    // State, for the other subsystems, tools and tests.
    bool IsActive() const { return _active; }
    bool IsDead() const { return _dead; }
    bool IsFinished() const { return _finished; }
    bool SuddenDeath() const { return _suddenDeath; }
    float RunSpeed() const { return _runSpeed; }
    const platform::Vec3& FinishTarget() const { return _finishTarget; }
    const platform::Vec3& EscapeTarget() const { return _escapeTarget; }
    const platform::Vec3& CurrentTarget() const { return _currentTarget; }
    platform::GameObject* FinishLine() const;
    // The rag-doll parts still held (the clean-up after a death empties them).
    std::size_t RigidbodyCount() const { return _rigidbodies.size(); }
    std::size_t ColliderCount() const { return _colliders.size(); }
    std::size_t JointCount() const { return _characterJoints.size(); }

protected:
    // Where the twins differ.
    virtual void JoinRace() = 0;   // take the manager, add to its list
    virtual void LeaveRace() = 0;  // leave the manager's list
    // IncrementNumberOfFailed; `again` when this contestant was reported
    // before, so the light waits for it once.
    virtual void ReportFailed(bool again) = 0;
    virtual void ReportEscaped() = 0;
    virtual void ReportLeft() = 0;          // PlayerLeftDecrement
    virtual void ReportCorrectKill() = 0;   // KillFailedPlayer
    virtual void ReportWrongKill() = 0;     // LevelFailed
    virtual void ReportCountChanged() = 0;  // UpdatePlayerCountText
    // Finish destination first, then escape destination.
    virtual void ChooseTargets(platform::Vec3& finish, platform::Vec3& escape) = 0;
    virtual void CountKill() {}
    virtual void CountHeadshot() {}
    // A red light met less than 8 units from the finish line.
    virtual void OnSafeStop() {}
    // The head collider a head shot removes.
    virtual platform::Collider* HeadColliderToRemove() const;

    SoundManager* Sound() const;

private:
    void ChangeSpeed();
    void NavMeshAgentControl(bool set);
    void Run();
    void SetDestination();
    // From the object named "FinishLine", when the scene has one.
    std::optional<float> DistanceToFinishLine();
    void Stop();
    void SuddenStop(bool canFail);
    void StopMistake();
    // Failed (to stop, or by moving again): traced and told to the manager.
    void ReportFailure();
    void GetReadyToDie();
    void PlayRunAnimation(bool set);
    void PlayDanceAnimation();
    void SetAnimationSpeed(float speed);
    void EnableRagDoll(bool set);
    void OnDeath();
    platform::Routine LateStop();
    platform::Routine LateStopMistake();
    platform::Routine DisableCollider();

    platform::Ref<platform::Animator> _animator;
    platform::Ref<SoundManager> _soundManager;
    platform::Ref<MortNpc> _mortNpc;
    platform::Ref<platform::GameObject> _finishLine;
    RagDoll::Bodies _rigidbodies;
    std::vector<platform::Ref<platform::Collider>> _colliders;
    std::vector<platform::Ref<platform::CharacterJoint>> _characterJoints;
    platform::Ref<platform::SphereCollider> _playerHeadCollider;
    bool _active = false;
    bool _canRun = false;
    bool _dead = false;
    bool _finished = false;
    bool _suddenDeath = false;
    bool _reportedFailed = false;
    float _runSpeed = 0.0f;
    platform::Vec3 _finishTarget{0.0f};
    platform::Vec3 _escapeTarget{0.0f};
    platform::Vec3 _currentTarget{0.0f};
    // Feed the worked-out speed at which a marked contestant flees.
    float _runBackSpeed = -0.5f;
    float _stopCount = 0.0f;
};

}  // namespace game
