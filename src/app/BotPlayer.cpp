#include "app/BotPlayer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "contestants/Boss.h"
#include "contestants/ContestantBase.h"
#include "contestants/NpcController.h"
#include "level/GameTypes.h"
#include "level/GeneralManager.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Widget.h"
#include "weapons/Boomstick.h"
#include "weapons/Fire.h"
#include "weapons/MouseLook.h"
#include "weapons/RapidFireGun.h"
#include "weapons/Scope.h"
#include "weapons/ScopedRifle.h"

namespace app {
namespace {

// The buttons of the screens, in the order a player who wants to go on
// looks for them: close an advertisement, claim a prize, the next level,
// then (after a fail) retry, or skip a map it is stuck on; the start button.
const char* const kClaim = "watchAdButton";
const char* const kGiveUp = "loseItButton";
const char* const kRetry = "RetryBtn";
const char* const kSkip = "SkipUIBtn";
const char* const kAdPanel = "AdPanel";
const char* const kCloseAd = "CloseAdBtn";
const char* const kScreenButtons[] = {kCloseAd, kClaim, "nextLevelButton", kRetry, kGiveUp, "StartBtn"};

// One more in the count of the n-th red light (and the green after it).
void CountInRed(std::vector<int>& byRed, int red) {
    const auto n = static_cast<std::size_t>(red);
    if (byRed.size() <= n) {
        byRed.resize(n + 1, 0);
    }
    ++byRed[n];
}

// Seconds after a level's end within which its fail screen gives the
// reason (it comes a second after the end).
constexpr double kReasonSeconds = 3.0;
// A player reads a screen before tapping on it.
constexpr double kReadSeconds = 0.6;
// Taps on one button of a screen before the bot tries the next one (an
// advertisement that would not load leaves the claim button up).
constexpr int kTapsPerButton = 3;
// Within this angle of its aim point (degrees) the view is where the bot wants it.
constexpr float kSettledDegrees = 0.15f;
// Turning for longer than this, the bot gives the target up and chooses again.
constexpr double kAimGiveUpSeconds = 6.0;
// The gun-switch buttons, each showing while the other gun is in hand.
const char* const kToSecondary = "SecondaryGunSwitchBtn";
const char* const kToPrimary = "PrimaryGunSwitchBtn";
// This many runners marked at once and a bot that knows the game takes the
// secondary gun, which fires faster, to them.
constexpr int kCrowdOnTheRun = 3;
constexpr double kSwitchingSkill = 0.5;
// What a player sees of a raised scope.
const char* const kScopeOverlay = "ScopeOverlay";
// On the aim point this long with something else under the crosshair, the
// bot tries another part of the target.
constexpr double kBlockedSeconds = 0.4;
// A lead shorter than this (world units) is a target standing still.
constexpr float kLeadUnits = 0.05f;
// How much of each frame's sight of a target's motion goes into the bot's
// idea of its velocity (the rest is what it saw before).
constexpr float kVelocityWeight = 0.5f;

std::string Text(const platform::TraceEvent& event, const char* key) {
    const auto it = event.find(key);
    return it != event.end() && it->is_string() ? it->get<std::string>() : std::string();
}

game::GeneralManager* Manager() {
    return game::GeneralManager::Instance.Get();
}

platform::GameObject* BossObject() {
    game::GeneralManager* manager = Manager();
    if (manager == nullptr) {
        return nullptr;
    }
    auto* component = dynamic_cast<platform::Component*>(manager->GetCurrentBoss());
    return component != nullptr && !component->DestroyPending() ? &component->GetGameObject() : nullptr;
}

// The level's loadout.
const game::Scope* LevelScope() {
    game::GeneralManager* manager = Manager();
    return manager != nullptr ? manager->SceneScope().Get() : nullptr;
}

// The gun in hand, as the loadout holds it.
platform::Component* GunInHand() {
    const game::Scope* scope = LevelScope();
    return scope != nullptr ? scope->CurrentGunComponent() : nullptr;
}

// A press the gun would take now: touch is on (a single-shot gun turns it off
// while its shot is under way, and drops a press made then) and the gun is
// past its reload. A rapid-fire gun takes any press.
bool PressWouldBeTaken() {
    game::GeneralManager* manager = Manager();
    if (manager == nullptr || manager->CurrentTouchState() != game::TouchState::TouchEnabled) {
        return false;
    }
    const auto* rifle = dynamic_cast<const game::ScopedRifle*>(GunInHand());
    return rifle == nullptr || rifle->CanFire();
}

// The finger is down but the gun never took the press (it came while touch
// was off, or the gun changed under it): holding on would fire nothing.
bool PressLost() {
    const game::Scope* scope = LevelScope();
    return scope != nullptr && !scope->waitRaycast;
}

// The race's runners as the level keeps them, without a look through the
// whole scene: finished and marked ones stay on its list, dead and escaped
// ones leave it.
template <class Visit>
void ForEachRunner(const Visit& visit) {
    game::GeneralManager* manager = Manager();
    if (manager == nullptr) {
        return;
    }
    for (const platform::Ref<game::NpcController>& runner : manager->playerList) {
        if (game::NpcController* npc = runner.Get()) {
            visit(*npc);
        }
    }
}

bool Standing(const game::ContestantBase& contestant) {
    return !contestant.IsDead() && !contestant.DestroyPending() &&
           contestant.GetGameObject().ActiveInHierarchy();
}

// A target: marked and not yet dead, wherever it stands (one marked after
// it finished waits on the line to be shot).
bool Marked(const game::ContestantBase& contestant) {
    return Standing(contestant) && contestant.SuddenDeath();
}

// Still in the race and doing nothing wrong: shooting it loses the level.
bool Innocent(const game::ContestantBase& contestant) {
    return Standing(contestant) && contestant.IsActive() && !contestant.IsFinished() &&
           !contestant.SuddenDeath();
}

// What the centre of the view is on now. A target: a marked runner (not
// only the one chosen: in a crowd another may stand in front) or the boss.
enum class Crosshair { Nothing, Target, Innocent };

Crosshair WhatWasHit(const platform::RaycastHit& hit) {
    if (hit.gameObject == nullptr) {
        return Crosshair::Nothing;
    }
    if (const auto* contestant = hit.gameObject->GetComponentInParent<game::ContestantBase>()) {
        return Marked(*contestant)     ? Crosshair::Target
               : Innocent(*contestant) ? Crosshair::Innocent
                                       : Crosshair::Nothing;
    }
    const platform::GameObject* boss = BossObject();
    return boss != nullptr && hit.gameObject->GetTransform().IsChildOf(boss->GetTransform())
               ? Crosshair::Target
               : Crosshair::Nothing;
}

// Through the shot's own aim ray, so the view is judged as a shot would be.
Crosshair UnderTheCrosshair() {
    game::GeneralManager* manager = Manager();
    game::Fire* fire = manager != nullptr ? manager->SceneFire().Get() : nullptr;
    platform::RaycastHit hit;
    return fire != nullptr && fire->CastAimRay(hit) ? WhatWasHit(hit) : Crosshair::Nothing;
}

const game::RapidFireGun* RapidFireInHand() {
    return dynamic_cast<const game::RapidFireGun*>(GunInHand());
}

}  // namespace

BotPlayer::BotPlayer(BotSkill skill, std::uint64_t seed, ScriptHooks hooks,
                     std::function<void(const BotLevelRecord&)> onLevel)
    : _skill(skill),
      // Its own stream: the bot's draws never shift the game's.
      _random(seed ^ 0x9E3779B97F4A7C15ULL),
      _hooks(std::move(hooks)),
      _onLevel(std::move(onLevel)) {}

void BotPlayer::BeginFrame(platform::Engine& engine) {
    auto* input = engine.GetSystem<platform::Input>();
    if (input == nullptr) {
        return;
    }
    if (_closing && engine.GetTime().GameTime() > _closingDeadline) {
        CloseLevel();  // an ending without a fail screen
    }
    if (_releaseNext) {
        input->PointerUp();
        _releaseNext = false;
        return;
    }
    game::GeneralManager* manager = Manager();
    const bool inLevelScene = manager != nullptr && &manager->GetScene() == &engine.ActiveScene();
    if (inLevelScene && manager->CurrentState() == game::GameState::Play) {
        if (!_level) {
            BeginLevel(engine);
        }
        PlayLevel(engine);
        return;
    }
    if (input->PointerIsDown() && !(inLevelScene && manager->CurrentState() == game::GameState::Boss)) {
        // Play is over (or not begun): lift the finger without a shot, which
        // the guns no longer take.
        input->PointerUp();
        return;
    }
    if (!inLevelScene || manager->CurrentState() != game::GameState::Boss) {
        UseScreens(engine);
    }
}

void BotPlayer::BeginLevel(platform::Engine& engine) {
    platform::PrefsStore& prefs = engine.GetPrefs();
    _level = BotLevelRecord{};
    _level->map = prefs.GetInt("currentMap");
    _level->level = prefs.GetInt("level");
    _level->mainGun = prefs.GetString("currentMainGun");
    _level->secondaryGun = prefs.GetString("currentSecondaryGun");
    _levelStart = engine.GetTime().GameTime();
    _lastProgress = _levelStart;
    _bossStart = -1.0;
    _markedSince.clear();
    _markedNames.clear();
    _shotsFired = engine.GetPrefs().GetInt("shotsFired");
    _target = {};
    _tapsOnScreen.clear();
}

void BotPlayer::Hear(const platform::TraceEvent& event) {
    const std::string kind = Text(event, "k");
    if (kind == "scene") {
        _sceneLoaded = true;
    }
    if (!_level && !_closing) {
        return;
    }
    const auto time = event.find("t");
    const double now = time != event.end() && time->is_number() ? time->get<double>() : 0.0;
    if (_level && kind == "npc") {
        const std::string what = Text(event, "event");
        const std::string name = Text(event, "name");
        if (what == "escaped") {
            ++_level->escapes;
            CountInRed(_level->escapedByRed, _level->reds);
        } else if (what == "marked") {
            _markedNames.insert(name);
            CountInRed(_level->markedByRed, _level->reds);
        } else if (what == "dead" && _markedNames.count(name) == 0) {
            ++_level->mistakes;  // a runner who did nothing wrong
        } else if (what == "dead") {
            ++_level->kills;
            _level->lastKillSeconds = now - _levelStart;
        }
    } else if (_level && kind == "light" && Text(event, "light") == "Red") {
        ++_level->reds;
        // A red with nobody marked or let through still counts, as a 0.
        _level->markedByRed.resize(static_cast<std::size_t>(_level->reds) + 1, 0);
        _level->escapedByRed.resize(_level->markedByRed.size(), 0);
    } else if (_level && kind == "ui" && Text(event, "op") == "OpenAllFailWarning") {
        if (_level->allFailRed == 0) {
            _level->allFailRed = _level->reds;
        }
    } else if (_level && kind == "prefs" && Text(event, "key") == "shotsFired") {
        const auto value = event.find("value");
        if (value != event.end() && value->is_number_integer()) {
            const auto count = value->get<std::int64_t>();
            if (_shotsFired && count > *_shotsFired) {
                _level->shots += static_cast<int>(count - *_shotsFired);
            }
            _shotsFired = count;
        }
    } else if (_level && kind == "state" && Text(event, "state") == "GameEnd") {
        // A fail until the level says it was passed; the fail screen then
        // says why.
        BotLevelRecord record = *_level;
        record.seconds = now - _levelStart;
        record.bossReached = _bossStart >= 0.0;
        record.bossSeconds = record.bossReached ? now - _bossStart : 0.0;
        record.reason = record.escapes >= 3 ? "escapes" : record.bossReached ? "boss escaped" : "wrong shot";
        _level.reset();
        _lastProgress = now;
        _closing = record;
        _closingDeadline = now + kReasonSeconds;
    } else if (_closing && kind == "progression" && Text(event, "status") == "complete") {
        _closing->passed = true;
        _closing->reason.clear();
        CloseLevel();
    } else if (_closing && kind == "ui" && Text(event, "op") == "FailResultTextControl") {
        const auto args = event.find("args");
        if (args != event.end() && args->is_array() && !args->empty() && (*args)[0].is_boolean()) {
            // A rule broken (a wrong contestant, a guard) or runners let through.
            if ((*args)[0].get<bool>()) {
                _closing->reason = "wrong shot";
            } else if (_closing->reason == "wrong shot") {
                _closing->reason = "escapes";
            }
        }
        CloseLevel();
    }
}

void BotPlayer::CloseLevel() {
    if (!_closing) {
        return;
    }
    _failsInARow = _closing->passed ? 0 : _failsInARow + 1;
    const BotLevelRecord record = *_closing;
    _closing.reset();
    _onLevel(record);
}

bool BotPlayer::Stuck(platform::Engine& engine) const {
    return engine.GetTime().GameTime() - _lastProgress > kStuckSeconds;
}

void BotPlayer::CloseStuckLevel(platform::Engine& engine) {
    CloseLevel();
    // What a player would have seen: the buttons on show.
    std::string shown;
    for (const auto& object : engine.ActiveScene().Objects()) {
        if (object->ActiveInHierarchy() && object->GetComponent<platform::Button>() != nullptr) {
            shown += (shown.empty() ? "" : ", ") + object->Name();
        }
    }
    engine.GetLog().Warning("bot: nothing moved on for " + std::to_string(static_cast<int>(kStuckSeconds)) +
                            " s; buttons on show: " + (shown.empty() ? "none" : shown));
    if (!_level) {
        // Stuck on a screen between levels: the level that could not start.
        BeginLevel(engine);
    }
    BotLevelRecord record = *_level;
    record.reason = "stuck";
    record.seconds = engine.GetTime().GameTime() - _levelStart;
    record.bossReached = _bossStart >= 0.0;
    record.bossSeconds = record.bossReached ? engine.GetTime().GameTime() - _bossStart : 0.0;
    _level.reset();
    _onLevel(record);
}

platform::Vec3 BotPlayer::DrawAimError() {
    const float reach = _skill.AimErrorUnits();
    if (reach <= 0.0f) {
        return platform::Vec3(0.0f);
    }
    // Uniform in a ball: a hand is as likely off one way as another.
    for (;;) {
        const platform::Vec3 v(_random.Range(-1.0f, 1.0f), _random.Range(-1.0f, 1.0f),
                               _random.Range(-1.0f, 1.0f));
        if (glm::dot(v, v) <= 1.0f) {
            return v * reach;
        }
    }
}

platform::GameObject* BotPlayer::ChooseTarget(platform::Engine& engine) {
    const double now = engine.GetTime().GameTime();
    game::GeneralManager* manager = Manager();
    if (manager->BossActive()) {
        return BossObject();
    }
    std::vector<game::ContestantBase*> marked;
    std::vector<game::ContestantBase*> innocent;
    ForEachRunner([&](game::ContestantBase& contestant) {
        if (Marked(contestant)) {
            const auto [it, first] = _markedSince.try_emplace(contestant.GetGameObject().GetHandle(), now);
            if (now - it->second >= _skill.ReactionSeconds()) {
                marked.push_back(&contestant);
            }
        } else if (Innocent(contestant)) {
            innocent.push_back(&contestant);
        }
    });
    if (marked.empty()) {
        return nullptr;
    }
    // The one nearest to getting away: the least way left to where it runs.
    // One marked after it finished stands in the finish area and can never
    // get away: it waits until the runners are dealt with.
    auto wayLeft = [](const game::ContestantBase* c) {
        return c->IsFinished() ? std::numeric_limits<float>::max()
                               : glm::distance(c->GetTransform().Position(), c->CurrentTarget());
    };
    std::stable_sort(marked.begin(), marked.end(),
                     [&](const auto* a, const auto* b) { return wayLeft(a) < wayLeft(b); });
    if (!innocent.empty() && _random.Value() < _skill.WrongChoiceChance()) {
        return &innocent[static_cast<std::size_t>(_random.Range(0, static_cast<int>(innocent.size())))]
                    ->GetGameObject();
    }
    return &marked.front()->GetGameObject();
}

void BotPlayer::PlayLevel(platform::Engine& engine) {
    const double now = engine.GetTime().GameTime();
    game::GeneralManager* manager = Manager();
    if (manager->BossActive() && _bossStart < 0.0) {
        _bossStart = now;
    }
    auto* target = static_cast<platform::GameObject*>(platform::Object::Resolve(_target));
    if (target != nullptr) {
        const auto* contestant = target->GetComponent<game::ContestantBase>();
        const bool gone = contestant != nullptr ? !Standing(*contestant) : !target->ActiveInHierarchy();
        if (gone || now - _aimStarted > kAimGiveUpSeconds) {
            target = nullptr;  // keep the finger down and choose again
        }
    }
    // A launcher's rockets are few and counted: with none left it fires no
    // more, and anyone takes the main gun again (at the boss too).
    const auto* launcher = dynamic_cast<const game::Boomstick*>(GunInHand());
    if (launcher != nullptr && launcher->bulletAmount <= 0 &&
        !engine.GetSystem<platform::Input>()->PointerIsDown() && Tap(engine, kToPrimary)) {
        _target = {};
        return;
    }
    if (target == nullptr) {
        if (SwitchGunIfWise(engine)) {
            return;
        }
        target = ChooseTarget(engine);
        if (target == nullptr) {
            _target = {};
            if (RapidFireInHand() != nullptr && engine.GetSystem<platform::Input>()->PointerIsDown()) {
                Release(engine);  // nobody left to sweep to: the spin-up is not worth keeping
            }
            return;
        }
        _target = target->GetHandle();
        _aimError = DrawAimError();
        _careless = _random.Value() < _skill.CarelessChance();
        _aimStarted = now;
        _partIndex = 0;
        _blockedSince = -1.0;
        _settledSince = -1.0;
    }
    Aim(engine, *target);
}

bool BotPlayer::SwitchGunIfWise(platform::Engine& engine) {
    auto* input = engine.GetSystem<platform::Input>();
    if (input->PointerIsDown() || _skill.skill < kSwitchingSkill || Manager()->BossActive()) {
        return false;
    }
    // The gun-switch button shows the gun it switches to.
    const bool mainInHand = Shown(engine, kToSecondary);
    const bool secondaryInHand = Shown(engine, kToPrimary);
    int marked = 0;
    int innocent = 0;
    ForEachRunner([&](const game::ContestantBase& contestant) {
        marked += Marked(contestant) ? 1 : 0;
        innocent += Innocent(contestant) ? 1 : 0;
    });
    // A crowd on the run wants the quicker gun, and a launcher's blast when
    // everyone is marked (it takes whoever stands near); a lone runner the
    // main one.
    const game::Scope* scope = LevelScope();
    const platform::Component* secondary = scope != nullptr ? scope->SecondaryGunComponent() : nullptr;
    const auto* rifle = dynamic_cast<const game::ScopedRifle*>(secondary);
    const bool launcher = dynamic_cast<const game::Boomstick*>(secondary) != nullptr;
    // A rapid-fire gun sweeps a crowd in one hold.
    const bool quick = (rifle != nullptr && !launcher && !rifle->Traits().SingleShot()) ||
                       dynamic_cast<const game::RapidFireGun*>(secondary) != nullptr;
    const bool crowd = marked >= kCrowdOnTheRun && (quick || (launcher && innocent == 0));
    if ((mainInHand && crowd) || (secondaryInHand && marked == 0)) {
        return Tap(engine, mainInHand ? kToSecondary : kToPrimary);
    }
    return false;
}

void BotPlayer::Aim(platform::Engine& engine, platform::GameObject& target) {
    game::MouseLook* look = Manager()->SceneMouseLook().Get();
    auto* input = engine.GetSystem<platform::Input>();
    if (look == nullptr) {
        return;
    }
    const double now = engine.GetTime().GameTime();
    if (!input->PointerIsDown() && !PressWouldBeTaken()) {
        return;  // the gun would drop the press: wait until it can fire
    }
    if (input->PointerIsDown() && now > _pressedAt && PressLost()) {
        input->PointerUp();  // and press again once the gun takes it
        _settledSince = -1.0;
        return;
    }
    // The part aimed at: the first solid one, then (when something stands
    // in front of it, a body on the ground say) the next, as a player looks
    // for a part in the clear.
    std::vector<platform::Collider*> parts;
    for (platform::Collider* collider : target.GetComponentsInChildren<platform::Collider>()) {
        if (collider->Enabled() && !collider->IsTrigger()) {
            parts.push_back(collider);
        }
    }
    platform::Collider* collider = parts.empty() ? nullptr : parts[_partIndex % parts.size()];
    platform::GameObject& part = collider != nullptr ? collider->GetGameObject() : target;
    // Where the view turns to (the part's middle, as the aim control takes it).
    const platform::Vec3 middle = collider != nullptr
                                      ? collider->GetTransform().TransformPoint(collider->Center())
                                      : target.GetTransform().Position();
    const platform::Vec3 offset = _aimError + Lead(engine, target, middle);
    // On the target's middle, not off it by an unsteady hand or ahead of it
    // for a rocket's flight.
    const bool onTheMiddle = offset == platform::Vec3(0.0f);
    const game::MouseLook::AimStep step = look->AimStepToward(part, platform::PointerKind::Finger, offset);
    const Crosshair under = UnderTheCrosshair();
    if (onTheMiddle && step.turnLeft <= kSettledDegrees && under != Crosshair::Target) {
        if (_blockedSince < 0.0) {
            _blockedSince = now;
        } else if (now - _blockedSince >= kBlockedSeconds) {
            ++_partIndex;
            _blockedSince = -1.0;
        }
    } else {
        _blockedSince = -1.0;
    }
    if (RapidFireInHand() != nullptr) {
        Sweep(engine, *look, step, middle + offset, under == Crosshair::Innocent);
        return;
    }
    // A true hand waits for the crosshair on a target; an unsteady one lets
    // go once the view is where it meant it to be, unless it sees a runner
    // who did nothing wrong in the way (a careless shot does not look).
    const bool settled =
        input->PointerIsDown() &&
        (onTheMiddle ? under == Crosshair::Target
                     : step.turnLeft <= kSettledDegrees && (_careless || under != Crosshair::Innocent));
    if (step.press) {
        _pressedAt = now;
    }
    step.FeedTo(*input, platform::PointerKind::Finger);
    if (!input->PointerIsDown()) {
        // Already on the target with the finger up: put it down where it is.
        input->PointerDown(engine.ScreenSize() * 0.5f, platform::PointerKind::Finger);
        _pressedAt = now;
        return;
    }
    if (!settled) {
        _settledSince = -1.0;
        return;
    }
    if (_settledSince < 0.0) {
        _settledSince = now;
    }
    // A rifle's release fires once it has taken the press and its scope is up.
    const auto* rifle = dynamic_cast<const game::ScopedRifle*>(GunInHand());
    const bool ready = rifle == nullptr || (rifle->CanScope() && Shown(engine, kScopeOverlay));
    if (now - _settledSince >= _skill.SettleSeconds() && ready) {
        Release(engine);
        // The boss takes many hits: the next shot aims afresh at it.
        _target = {};
    }
}

platform::Vec3 BotPlayer::Lead(platform::Engine& engine, const platform::GameObject& target,
                               const platform::Vec3& middle) {
    // Its motion as the bot sees it, frame by frame.
    const double now = engine.GetTime().GameTime();
    const platform::Vec3 position = target.GetTransform().Position();
    if (_tracked != target.GetHandle()) {
        _tracked = target.GetHandle();
        _velocity = platform::Vec3(0.0f);
        _velocitySeen = false;
    } else if (now > _trackedAt) {
        const platform::Vec3 seen = (position - _trackedPosition) / static_cast<float>(now - _trackedAt);
        _velocity = _velocitySeen ? glm::mix(_velocity, seen, kVelocityWeight) : seen;
        _velocitySeen = true;
    }
    _trackedPosition = position;
    _trackedAt = now;
    // A rocket flies from the launcher to the point under the crosshair:
    // send it where the target will be when it gets there. Every other gun
    // hits along the aim ray at once.
    const auto* launcher = dynamic_cast<const game::Boomstick*>(GunInHand());
    if (launcher == nullptr || launcher->bulletSpeed <= 0) {
        return platform::Vec3(0.0f);
    }
    const platform::Vec3 from = launcher->GetTransform().Position();
    const float speed = static_cast<float>(launcher->bulletSpeed);
    float flight = glm::distance(middle, from) / speed;
    for (int i = 0; i < 2; ++i) {
        flight = glm::distance(middle + _velocity * flight, from) / speed;
    }
    // The view turns on the next frame, when the target has moved a frame on.
    const platform::Vec3 lead = _velocity * (flight + engine.GetTime().DeltaTime());
    return glm::length(lead) < kLeadUnits ? platform::Vec3(0.0f) : lead;
}

void BotPlayer::Sweep(platform::Engine& engine, const game::MouseLook& look,
                      const game::MouseLook::AimStep& step, const platform::Vec3& aimPoint,
                      bool innocentInView) {
    auto* input = engine.GetSystem<platform::Input>();
    const game::RapidFireGun* gun = RapidFireInHand();
    // A rapid-fire gun fires while it is held, at whatever the view ends the
    // frame on, and a release loses its spin-up: the finger stays down from
    // one marked runner to the next. Spun up, a careful hand lets go rather
    // than sweep the stream over a runner who did nothing wrong.
    if (input->PointerIsDown() && !_careless &&
        gun->SpinUpTime() + engine.GetTime().DeltaTime() >= game::RapidFireGun::kSpinUpSeconds &&
        (innocentInView || InnocentAfterStep(engine, look, step, aimPoint))) {
        Release(engine);
        return;
    }
    step.FeedTo(*input, platform::PointerKind::Finger);
    if (!input->PointerIsDown()) {
        input->PointerDown(engine.ScreenSize() * 0.5f, platform::PointerKind::Finger);
        _pressedAt = engine.GetTime().GameTime();
    }
}

bool BotPlayer::InnocentAfterStep(platform::Engine& engine, const game::MouseLook& look,
                                  const game::MouseLook::AimStep& step, const platform::Vec3& aimPoint) {
    platform::Camera* camera = MainCamera(engine);
    if (camera == nullptr) {
        return false;
    }
    // Where this step leaves the view: on the aim point, or as far toward it
    // as one step turns.
    const platform::Ray view = camera->ViewportPointToRay({0.5f, 0.5f});
    const platform::Vec3 toAim = aimPoint - view.origin;
    if (glm::length(toAim) < 1e-6f) {
        return false;
    }
    platform::Vec3 next = glm::normalize(toAim);
    if (step.turnLeft > look.aimStepMaxDegrees) {
        next = glm::normalize(view.direction +
                              (next - view.direction) * (look.aimStepMaxDegrees / step.turnLeft));
    }
    platform::RaycastHit hit;
    return platform::Physics::Raycast(engine.ActiveScene(), platform::Ray{view.origin, next}, hit) &&
           WhatWasHit(hit) == Crosshair::Innocent;
}

platform::Camera* BotPlayer::MainCamera(platform::Engine& engine) {
    auto* camera = static_cast<platform::Camera*>(platform::Object::Resolve(_camera));
    if (camera == nullptr || !camera->Enabled()) {
        camera = platform::Camera::Main(engine.ActiveScene());
        _camera = camera != nullptr ? camera->GetHandle() : platform::Handle{};
    }
    return camera;
}

void BotPlayer::Release(platform::Engine& engine) {
    engine.GetSystem<platform::Input>()->PointerUp();
}

void BotPlayer::SceneLoaded(platform::Scene& scene) {
    (void)scene;
    _widgets.clear();  // the objects of the old scene are gone
    _camera = {};
}

bool BotPlayer::Shown(platform::Engine& engine, const std::string& name) {
    // Looked for in the scene once, then only asked whether it shows.
    auto found = _widgets.find(name);
    auto* object = found != _widgets.end()
                       ? static_cast<platform::GameObject*>(platform::Object::Resolve(found->second))
                       : nullptr;
    if (object == nullptr || object->DestroyPending()) {
        object = nullptr;
        for (const auto& candidate : engine.ActiveScene().Objects()) {
            if (candidate->Name() == name && !candidate->DestroyPending() &&
                candidate->GetComponent<platform::Widget>() != nullptr) {
                object = candidate.get();
                _widgets[name] = object->GetHandle();
                break;
            }
        }
    }
    return object != nullptr && object->ActiveInHierarchy();
}

bool BotPlayer::Tap(platform::Engine& engine, const std::string& widget) {
    const std::optional<platform::Vec2> centre =
        _hooks.widgetCentre ? _hooks.widgetCentre(engine, widget) : std::nullopt;
    if (!centre) {
        return false;
    }
    engine.GetSystem<platform::Input>()->PointerDown(*centre, platform::PointerKind::Finger);
    _releaseNext = true;
    return true;
}

void BotPlayer::UseScreens(platform::Engine& engine) {
    const double now = engine.GetTime().GameTime();
    if (_sceneLoaded) {
        _sceneLoaded = false;  // a new load: its buttons are new
        _tapsOnScreen.clear();
    }
    // An advertisement covers the screen: nothing else can be tapped until
    // it is closed, or closes itself.
    const bool advert = Shown(engine, kAdPanel);
    std::string choice;
    for (const char* name : kScreenButtons) {
        if (advert && std::string(name) != kCloseAd) {
            continue;
        }
        std::string wanted = name;
        if (wanted == kRetry && _failsInARow >= kFailsBeforeSkip && Shown(engine, kSkip)) {
            wanted = kSkip;
        }
        if (_tapsOnScreen[wanted] >= kTapsPerButton) {
            continue;
        }
        if (Shown(engine, wanted)) {
            choice = wanted;
            break;
        }
    }
    if (choice != _seenWidget) {
        _seenWidget = choice;
        _seenSince = now;
        return;
    }
    if (choice.empty() || now - _seenSince < kReadSeconds) {
        return;
    }
    if (Tap(engine, choice)) {
        ++_tapsOnScreen[choice];
        if (choice == kSkip) {
            _failsInARow = 0;
        }
        _seenWidget.clear();
    }
}

}  // namespace app
