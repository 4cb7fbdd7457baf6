#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/RaycastHit.h"

namespace platform {
class Camera;
class GameObject;
class ParticleEffect;
}  // namespace platform

namespace game {

class Boss;
class HitMarker;
enum class HitKind;
class UIManager;

// Hit resolution: the one place that decides what a shot hit and what
// follows. It sits on an ancestor of every gun object; each gun finds it at
// creation. A shot always goes through the centre of the main camera's view
// (never the touch point), so aiming means turning the view.
//
// Classification of a ray shot, first matching rule wins:
//   1. nothing hit                      -> missed shot
//   2. the hit collider's object "NPC"  -> contestant hit (head if it is "mixamorig:Head")
//   3. the hit body's object "Guard"    -> guard hit
//   4. the hit collider's object "OldMan" -> boss hit
//   5. anything else                    -> missed shot
// Each classified shot shows its mark at the crosshair: a head, a body (a
// contestant's, a guard's or the boss's) or a miss.
// The guard rule reads the rigid body's object; the other two the collider's.
//
// Shots are counted per call, never per hit. Fire keeps no state between
// shots; each call is complete when it returns. Main thread only.
class Fire : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Fire)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;

    // One shot through the aim ray with full classification. The arguments
    // are accepted for the guns' sake and change nothing.
    void FireGun(platform::GameObject* gunPosRot, bool isSniper);
    // Counts a shot (and haptics) like FireGun, classifies nothing, and
    // answers the aim point; (0, 0, 0) with "Hit nothing" logged and a miss
    // counted when the ray hits nothing.
    platform::Vec3 GetPos();
    // The aim point without counting anything; (0, 0, 0) and "Hit nothing"
    // when the ray hits nothing.
    platform::Vec3 GetPosRay();
    // The boss a boss hit is reported to; the level manager sets it at each
    // boss registration.
    void SetBoss(platform::Ref<platform::Component> boss) { _currentBoss = boss; }
    Boss* CurrentBoss() const;

    // The aim ray cast: from the main camera through the centre of its view,
    // unlimited length, default layers. False when there is no main camera or
    // nothing is hit.
    bool CastAimRay(platform::RaycastHit& hit);

    // Set in the scene: the one blood effect, moved to each hit and played.
    platform::Ref<platform::ParticleEffect> bloodParticle;

private:
    void CountShot();
    void RayCastOperation();
    void MissedShot();
    void NpcHit(const platform::RaycastHit& hit);
    void GuardHit(const platform::RaycastHit& hit);
    void BossTakeHit(const platform::RaycastHit& hit);
    void PlayBloodParticle(const platform::Vec3& pos);
    void Mark(HitKind kind);
    platform::Camera* MainCamera();

    platform::Ref<platform::Camera> _mainCamera;
    platform::Ref<UIManager> _uiManager;
    platform::Ref<HitMarker> _hitMarker;
    platform::Ref<platform::Component> _currentBoss;
};

}  // namespace game
