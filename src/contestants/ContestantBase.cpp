#include "contestants/ContestantBase.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "contestants/MortNpc.h"
#include "level/LevelTrace.h"
#include "platform/animation/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/components/ParticleEffect.h"
#include "presentation/SoundManager.h"
#include "presentation/TargetMarkers.h"

namespace game {

namespace {
// Closer than this to the finish line a red light always stops a contestant
// cleanly, with no late-mistake check.
constexpr float kSafeStopDistance = 8.0f;
// However often it stopped before, a marked runner flees no slower than this.
constexpr float kSlowestFlight = 1.0f;
constexpr const char* kFinishTag = "Finish";
constexpr const char* kRocketTag = "RpgHead";
constexpr const char* kDeadTag = "Dead";
constexpr const char* kRunBool = "Run";
constexpr const char* kDanceBool = "Dance";
}  // namespace

void ContestantBase::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("minSpeed", minSpeed);
    fields.Field("maxSpeed", maxSpeed);
    fields.Field("stopFailChance", stopFailChance);
    fields.Field("lateStopFailChance", lateStopFailChance);
    fields.Field("playerHead", playerHead);
    fields.Field("deathParticle", deathParticle);
    fields.Field("navMeshAgent", navMeshAgent);
}

void ContestantBase::Awake() {
    _active = true;
    platform::GameObject& self = GetGameObject();
    _animator = GetComponent<platform::Animator>();
    _mortNpc = GetComponent<MortNpc>();
    _rigidbodies = RagDoll::CollectBodies(self);
    for (platform::Collider* collider : self.GetComponentsInChildren<platform::Collider>(true)) {
        _colliders.emplace_back(collider);
    }
    for (platform::CharacterJoint* joint : self.GetComponentsInChildren<platform::CharacterJoint>(true)) {
        _characterJoints.emplace_back(joint);
    }
    if (platform::GameObject* head = playerHead.Get()) {
        _playerHeadCollider = head->GetComponent<platform::SphereCollider>();
    }
    // Gives the agent a speed before any green light has drawn one.
    ChangeSpeed();
    // Needs _animator and _rigidbodies, so it comes after both are filled.
    EnableRagDoll(false);
}

void ContestantBase::Start() {
    _soundManager = SoundManager::Instance.Get();
    JoinRace();
    _finishLine = GetScene().Find("FinishLine");
    // Only stores the targets; the agent receives one when Run is next called with the agent
    // enabled.
    SetDestination();
}

platform::GameObject* ContestantBase::FinishLine() const {
    return _finishLine.Get();
}

SoundManager* ContestantBase::Sound() const {
    return _soundManager ? _soundManager.Get() : SoundManager::Instance.Get();
}

platform::Collider* ContestantBase::HeadColliderToRemove() const {
    return _playerHeadCollider.Get();
}

// --- Running and stopping ---------------------------------------------------

void ContestantBase::SetRunning(bool run) {
    _canRun = run;
    if (!run) {
        Stop();
        return;
    }
    SetAnimationSpeed(1.0f);
    PlayRunAnimation(true);
    ChangeSpeed();
    // On the last stretch it no longer gives way: those who finished before
    // it stand about the line, and a runner held off them there, where no
    // red light can make it fail, would never finish and the level never end.
    if (platform::NavMeshAgent* agent = navMeshAgent.Get(); agent != nullptr && _active) {
        const std::optional<float> distance = DistanceToFinishLine();
        if (distance && *distance < kSafeStopDistance) {
            agent->avoidOthers = false;
        }
    }
    NavMeshAgentControl(true);
}

std::optional<float> ContestantBase::DistanceToFinishLine() {
    if (!_finishLine) {
        _finishLine = GetScene().Find("FinishLine");
    }
    if (platform::GameObject* line = _finishLine.Get()) {
        return glm::distance(line->GetTransform().Position(), GetTransform().Position());
    }
    return std::nullopt;
}

void ContestantBase::ChangeSpeed() {
    _runSpeed = GetRandom().Range(minSpeed, maxSpeed);
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->speed = _runSpeed;
    }
}

void ContestantBase::NavMeshAgentControl(bool set) {
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        // The agent is switched on before Run, because Run ignores a disabled agent.
        agent->SetEnabled(set);
    }
    if (set) {
        Run();
    }
}

void ContestantBase::Run() {
    platform::NavMeshAgent* agent = navMeshAgent.Get();
    // A contestant that finished or was hit never gets a new destination.
    if (agent != nullptr && _active && agent->Enabled()) {
        agent->SetDestination(_currentTarget);
    }
}

// Both targets are picked once, here. Later only GetReadyToDie changes _currentTarget, and nothing
// turns it back to the finish.
void ContestantBase::SetDestination() {
    ChooseTargets(_finishTarget, _escapeTarget);
    _currentTarget = _finishTarget;
}

void ContestantBase::Stop() {
    // Without a finish line nobody is near it: every stop takes the draws.
    const std::optional<float> distance = DistanceToFinishLine();
    if (distance && *distance < kSafeStopDistance) {
        OnSafeStop();
        SuddenStop(false);
        return;
    }
    const int draw = GetRandom().RangeInclusive(1, 100);
    if (stopFailChance >= static_cast<float>(draw) && !_finished) {
        StartRoutine(LateStop());
        return;
    }
    SuddenStop(true);
}

// Each halt makes the next failure by draw a little less likely and feeds the two counters that
// GetReadyToDie reads. `canFail` is false only for the stop near the finish line.
void ContestantBase::SuddenStop(bool canFail) {
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(false);
    }
    stopFailChance -= 0.2f;
    _runBackSpeed += 0.35f;
    _stopCount += 0.2f;
    // Frozen in the running pose: "Run" stays set.
    SetAnimationSpeed(0.0f);
    if (canFail) {
        StartRoutine(LateStopMistake());
    }
}

platform::Routine ContestantBase::LateStop() {
    if (_dead) {
        co_return;
    }
    ReportFailure();
    // Counted now, marked only after this wait: a hit in between is a mistake.
    co_await platform::WaitForSeconds{0.5};
    if (_dead) {
        co_return;
    }
    GetReadyToDie();
    NavMeshAgentControl(true);
}

platform::Routine ContestantBase::LateStopMistake() {
    // Not cut short by a later light change.
    co_await platform::WaitForSeconds{2.0};
    if (_dead) {
        co_return;
    }
    // 0 to 100 are 101 values, so a chance of 10 fails on 11 of them, 0 to 10.
    const int draw = GetRandom().RangeInclusive(0, 100);
    if (lateStopFailChance >= static_cast<float>(draw)) {
        StopMistake();
    }
}

void ContestantBase::StopMistake() {
    ReportFailure();
    GetReadyToDie();
    NavMeshAgentControl(true);
}

void ContestantBase::ReportFailure() {
    LevelTrace::Npc(*this, "failed");
    // A runner moving on red is heard as well as seen.
    if (SoundManager* sound = Sound()) {
        sound->Play("Foul");
    }
    ReportFailed(_reportedFailed);
    _reportedFailed = true;
}

void ContestantBase::GetReadyToDie() {
    if (!_suddenDeath) {
        _suddenDeath = true;
        LevelTrace::Npc(*this, "marked");
        // Hidden until the level starts, like the rest of the in-level screen.
        if (auto* markers = GetScene().FindObjectOfType<TargetMarkers>(true)) {
            markers->Track(*this);
        }
    }
    SetAnimationSpeed(1.0f);
    // It runs for its life through the crowd. On a red light the crowd stands
    // frozen about it, and stays frozen until it has escaped or been shot: a
    // runner that minded them could be walled in for good.
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->avoidOthers = false;
    }
    float speed = 2.0f - 0.5f * _stopCount;
    if (GetRandom().RangeInclusive(1, 3) == 1) {
        _currentTarget = _escapeTarget;
        speed += _runBackSpeed;
    }
    // A marked runner flees at this worked-out pace, not at the sprint of the
    // last green light: on the fast maps a crowd sent running by an all-fail
    // red would otherwise be gone before anyone could shoot a third of it.
    _runSpeed = std::max(speed, kSlowestFlight);
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->speed = _runSpeed;
    }
}

void ContestantBase::NpcFailForAll() {
    if (platform::SphereCollider* head = _playerHeadCollider.Get()) {
        head->SetRadius(head->Radius() * 3.0f);
        // The centre is in the head's own axes: back is local -z.
        head->SetCenter(head->Center() - 1.5f * platform::kForward);
    }
    StartRoutine(LateStop());
}

// --- Animation ----------------------------------------------------------------

void ContestantBase::PlayRunAnimation(bool set) {
    if (platform::Animator* animator = _animator.Get()) {
        animator->SetBool(kRunBool, set);
    }
}

void ContestantBase::PlayDanceAnimation() {
    if (platform::Animator* animator = _animator.Get()) {
        animator->SetBool(kRunBool, false);
        animator->SetBool(kDanceBool, true);
    }
}

void ContestantBase::SetAnimationSpeed(float speed) {
    if (platform::Animator* animator = _animator.Get()) {
        animator->SetSpeed(speed);
    }
}

// --- Contacts -------------------------------------------------------------------

void ContestantBase::OnTriggerEnter(platform::Collider& other) {
    platform::GameObject& otherObject = other.GetGameObject();
    // _active lets the finish count once, even if several of the figure's colliders touch it. The
    // rocket branch has no such condition, so a finished contestant can still be killed.
    if (_active && !_dead && otherObject.CompareTag(kFinishTag)) {
        // Escape or finish depends only on the mark, not on where it ran.
        const bool escaped = _suddenDeath;
        _finished = true;
        _active = false;
        if (escaped) {
            LevelTrace::Npc(*this, "escaped");
            LeaveRace();
            ReportEscaped();
            // ReportLeft and the dance below still run for an escaped contestant, so the object
            // has to outlive this call until the method returns.
            GetScene().Destroy(&GetGameObject());
        } else {
            LevelTrace::Npc(*this, "finished");
        }
        ReportLeft();
        PlayDanceAnimation();
    } else if (otherObject.CompareTag(kRocketTag)) {
        TakeHit();
    }
}

// --- Death and body ---------------------------------------------------------------

void ContestantBase::TakeHit() {
    _active = false;
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        agent->SetEnabled(false);
    }
    if (_dead) {
        return;
    }
    // A switched-off agent still stands in the crowd as a frozen runner; a
    // body on the ground is no runner, and two of them could wall in whoever
    // comes after (the boss has been seen stopped behind two for good).
    if (platform::NavMeshAgent* agent = navMeshAgent.Get()) {
        GetScene().Destroy(agent);
    }
    // A mistaken kill is counted like a correct one.
    CountKill();
    _dead = true;
    LevelTrace::Npc(*this, "dead");
    if (platform::ParticleEffect* particle = deathParticle.Get()) {
        const platform::GameObject* head = playerHead.Get();
        particle->GetTransform().SetPosition(head != nullptr ? head->GetTransform().Position()
                                                             : GetTransform().Position());
        particle->Play();
    }
    if (_suddenDeath) {
        ReportCorrectKill();
    } else {
        ReportWrongKill();
    }
    EnableRagDoll(true);
    if (MortNpc* mort = _mortNpc.Get()) {
        mort->MortifyNpc();
    }
    OnDeath();
}

void ContestantBase::TurnOffHead(const platform::Vec3& sniperPos) {
    platform::GameObject* head = playerHead.Get();
    if (head == nullptr) {
        return;
    }
    CountHeadshot();
    LevelTrace::Npc(*this, "headshot");
    // HeadColliderToRemove is a hook, so the collider taken away may be another than the one Awake
    // stored.
    if (platform::Collider* collider = HeadColliderToRemove()) {
        GetScene().Destroy(collider);
    }
    head->GetTransform().Detach();
    platform::Rigidbody* body = platform::Rigidbody::AddTo(*head);
    if (body == nullptr) {
        return;  // it had a body already: it stays where it was detached
    }
    body->SetUseGravity(true);
    const platform::Vec3 toSniper = sniperPos - head->GetTransform().Position();
    const float length = glm::length(toSniper);
    // A shooter exactly at the head gives no direction; the zero vector avoids a division by zero
    // and leaves only the upward push.
    const platform::Vec3 d = length > 0.0f ? toSniper / length : platform::Vec3(0.0f);
    // d points at the shooter, so subtracting it drives the head away: 10 along the line of fire
    // and 4 up.
    body->AddForce(4.0f * platform::kUp - 10.0f * d, platform::ForceMode::Impulse);
    body->SetAngularVelocity(body->AngularVelocity() + platform::Vec3(-20.0f, 8.0f, 0.0f));
    // Once this is carried out playerHead reads null, and further calls return at the top.
    GetScene().Destroy(head, 2.5);
}

void ContestantBase::EnableRagDoll(bool set) {
    RagDoll::Enable(_animator.Get(), _rigidbodies, set);
}

void ContestantBase::OnDeath() {
    GetGameObject().SetTag(kDeadTag);
    // Off the list first, so the count change is reported when this contestant is no longer in it.
    LeaveRace();
    ReportCountChanged();
    if (SoundManager* sound = Sound()) {
        sound->Play("Cash");
    }
    // Its wait of 3.5 s has to stay below the 3.8 s after which this behaviour is destroyed, since
    // the routine ends with it.
    StartRoutine(DisableCollider());
    // The body stays on the map; only the behaviour (and its routines) goes.
    GetScene().Destroy(this, 3.8);
}

platform::Routine ContestantBase::DisableCollider() {
    co_await platform::WaitForSeconds{3.5};
    // Held still before the colliders go, otherwise the body would fall through the map.
    for (const auto& ref : _rigidbodies) {
        if (platform::Rigidbody* body = ref.Get()) {
            body->SetUseGravity(false);
            body->SetKinematic(true);
        }
    }
    // Joints first, then colliders, then bodies, so no body goes while a
    // joint still ties it. Parts already gone (the head collider after a head
    // shot) are skipped.
    auto destroyAll = [this](auto& parts) {
        for (auto& ref : parts) {
            if (auto* part = ref.Get()) {
                GetScene().Destroy(part);
            }
        }
        // Empties the lists, so the part counts read 0 after the clean-up.
        parts.clear();
    };
    destroyAll(_characterJoints);
    destroyAll(_colliders);
    destroyAll(_rigidbodies);
}

}  // namespace game
