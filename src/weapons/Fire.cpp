/*
 * Turns a shot into its consequences. FireGun and GetPos both count the shot before casting the
 * ray; FireGun then goes through RayCastOperation to one hit handler or to a miss, while GetPos
 * hands the point back and leaves the hit to its caller. GetPosRay only measures. The marker,
 * labels, screen and blood effect are looked up through refs at each use and skipped when absent,
 * so a shot still resolves without them.
 */
#include "weapons/Fire.h"

#include "contestants/Boss.h"
#include "contestants/ContestantBase.h"
#include "contestants/FailScenario.h"
#include "contestants/InWorldHeadPopUp.h"
#include "contestants/InWorldKillUI.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/Physics.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/services/Services.h"
#include "presentation/HitMarker.h"
#include "presentation/UIManager.h"
#include "progression/PlayerPrefManager.h"

namespace game {

namespace {
// Compared with the whole name of the collider's object, so renaming that object in the model
// turns head shots into body hits.
constexpr const char* kHeadName = "mixamorig:Head";
}

void Fire::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("bloodParticle", bloodParticle);
}

void Fire::Start() {
    _mainCamera = platform::Camera::Main(GetScene());
    _uiManager = GetScene().FindObjectOfType<UIManager>();
    // The in-level screen is hidden until the level starts.
    _hitMarker = GetScene().FindObjectOfType<HitMarker>(true);
}

void Fire::Mark(HitKind kind) {
    if (HitMarker* marker = _hitMarker.Get()) {
        marker->Show(kind);
    }
}

// SetBoss stores a plain component, so it is narrowed to Boss at each use; callers must handle
// null.
Boss* Fire::CurrentBoss() const {
    return AsBoss(_currentBoss.Get());
}

platform::Camera* Fire::MainCamera() {
    // A camera shown after our Start (or a replaced one) is looked up again.
    if (_mainCamera.Get() == nullptr) {
        _mainCamera = platform::Camera::Main(GetScene());
    }
    return _mainCamera.Get();
}

bool Fire::CastAimRay(platform::RaycastHit& hit) {
    platform::Camera* camera = MainCamera();
    // Without a camera the cast reads as hitting nothing, so FireGun and GetPos count a miss.
    if (camera == nullptr) {
        return false;
    }
    const platform::Ray ray = camera->ViewportPointToRay({0.5f, 0.5f});
    return platform::Physics::Raycast(GetScene(), ray, hit);
}

// Runs before the outcome is known: a shot into the sky adds one to the shots and, through
// MissedShot, one to the misses.
void Fire::CountShot() {
    if (auto* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->ShotFired();
    }
    if (auto* services = GetEngine().GetSystem<platform::Services>()) {
        services->Haptics().Soft();
    }
}

void Fire::FireGun(platform::GameObject* gunPosRot, bool isSniper) {
    (void)gunPosRot;
    (void)isSniper;
    CountShot();
    RayCastOperation();
}

// Counts a miss only when the ray hits nothing; a wall returns its point and no miss. The zero
// vector doubles as the sign for no hit, and Boomstick's Launch compares against it to pass an aim
// distance of 0.
platform::Vec3 Fire::GetPos() {
    CountShot();
    platform::RaycastHit hit;
    if (!CastAimRay(hit)) {
        MissedShot();
        GetLog().Info("Hit nothing");
        return platform::Vec3(0.0f);
    }
    return hit.point;
}

platform::Vec3 Fire::GetPosRay() {
    platform::RaycastHit hit;
    if (!CastAimRay(hit)) {
        GetLog().Info("Hit nothing");
        return platform::Vec3(0.0f);
    }
    return hit.point;
}

void Fire::RayCastOperation() {
    platform::RaycastHit hit;
    // A hit without an object is treated as a miss here, because the tag checks below dereference
    // it.
    if (!CastAimRay(hit) || hit.gameObject == nullptr) {
        MissedShot();
        Mark(HitKind::Miss);
        return;
    }
    // A collider with no rigid body stands in for its own body, so the Guard tag can still match
    // on it.
    platform::GameObject* body = hit.bodyObject != nullptr ? hit.bodyObject : hit.gameObject;
    // The order matters: a collider tagged NPC on a body tagged Guard is a contestant hit, never a
    // guard hit.
    if (hit.gameObject->CompareTag("NPC")) {
        NpcHit(hit);
    } else if (body->CompareTag("Guard")) {
        GuardHit(hit);
    } else if (hit.gameObject->CompareTag("OldMan")) {
        BossTakeHit(hit);
    } else {
        MissedShot();
        Mark(HitKind::Miss);
    }
}

void Fire::MissedShot() {
    if (auto* prefs = PlayerPrefManager::Instance.Get()) {
        prefs->ShotMiss();
    }
}

void Fire::NpcHit(const platform::RaycastHit& hit) {
    platform::GameObject* body = hit.bodyObject != nullptr ? hit.bodyObject : hit.gameObject;
    // Either twin: the tutorial's contestants are shot as the race's are.
    ContestantBase* npc = body->GetComponentInParent<ContestantBase>();
    // A tagged object with no contestant above it ends here: the shot stays counted, with no miss,
    // mark or blood.
    if (npc == nullptr) {
        return;
    }
    // The collider's object is read before TakeHit, which may retag or
    // re-parent the figure's parts.
    const bool headShot = hit.gameObject->Name() == kHeadName;
    // Held as a ref because TakeHit may destroy the contestant; the raw pointer is not used after
    // that call, and the ref is checked again before TurnOffHead.
    const platform::Ref<ContestantBase> contestant(npc);
    npc->TakeHit();
    Mark(headShot ? HitKind::Head : HitKind::Body);
    PlayBloodParticle(hit.point);
    // The labels float over the figure shot, where the scope is looking.
    if (headShot) {
        if (InWorldHeadPopUp* label = InWorldHeadPopUp::Instance.Get()) {
            label->ActivateHeadShotUI(hit.point);
        }
    } else if (InWorldKillUI* label = InWorldKillUI::Instance.Get()) {
        label->ActivateHeadShotUI(hit.point);
    }
    // A body hit is finished here, with its mark, blood and kill label. A head hit goes on to the
    // screen animation and the head's removal.
    if (!headShot) {
        return;
    }
    if (auto* ui = _uiManager.Get()) {
        ui->PlayHeadshotAnimation();
    }
    if (ContestantBase* still = contestant.Get()) {
        // Passes the position of this object, not the hit point.
        still->TurnOffHead(GetTransform().Position());
    }
}

void Fire::GuardHit(const platform::RaycastHit& hit) {
    platform::GameObject* body = hit.bodyObject != nullptr ? hit.bodyObject : hit.gameObject;
    // Looks only on the body's own object, not its parents as NpcHit does, so FailScenario must
    // sit beside the rigid body.
    auto* guard = body->GetComponent<FailScenario>();
    if (guard == nullptr) {
        return;  // a scene error: no blood, no effect
    }
    guard->TakeHit();
    Mark(HitKind::Body);
    PlayBloodParticle(hit.point);
}

void Fire::BossTakeHit(const platform::RaycastHit& hit) {
    Mark(HitKind::Body);
    PlayBloodParticle(hit.point);
    // The hit goes to the boss set by SetBoss, not to one found from the collider. With none set,
    // the mark and blood still show but nothing takes the hit.
    if (Boss* boss = CurrentBoss()) {
        boss->TakeHit();
    }
}

void Fire::PlayBloodParticle(const platform::Vec3& pos) {
    if (auto* blood = bloodParticle.Get()) {
        // One effect serves every hit, so a new hit moves it even while an earlier burst is
        // playing.
        blood->GetTransform().SetPosition(pos);
        blood->Play();
    }
}

}  // namespace game
