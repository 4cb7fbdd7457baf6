#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "weapons/Gun.h"
#include "weapons/RifleTraits.h"

namespace platform {
class Animator;
class Camera;
class GameObject;
}  // namespace platform

namespace game {

class Fire;
class LevelState;
class MouseLook;
class SoundManager;

// The shared body of the five scoped rifles (Sniper, Punisher, Headbanger,
// SerialKiller, SerialNightmare): press to bring the scope up, release to
// fire, then wait out the fire rate. Each twin is its own registered
// component that hands its RifleTraits to this base; the traits are the only
// place where the twins differ. The rocket launcher (Boomstick) runs the same
// single-shot sequence and replaces its shot, its fire-rate wait and what
// its scoped view hides through the protected hooks below.
//
// Timing, single-shot style, with the release at time 0: kick, touch off,
// sound, hit and reload sound at once; the scope drops and touch comes back
// at postFireTime; a new press is taken from postFireTime + fireRate. The
// scope-in and fire routines run independently: a release before
// preScopeTime fires at once and the scoped view still comes up at
// preScopeTime after the press.
//
// Hiding the gun's object ends its routines, so DeActivateGun drops any
// pending post-shot step or fire-rate wait and ActivateGun makes the gun
// ready at once.
class ScopedRifle : public platform::Component, public Gun {
public:
    explicit ScopedRifle(const RifleTraits& traits);

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    void ActivateGun() override;
    void DeActivateGun() override;
    void GunControl(bool waitRaycast) override;
    void UpdateScopeView(float val) override;
    void SetScopeFOV(float val) override;
    void DebugMessage() override;
    float GunDamage() override { return hitDamage; }

    // Red lights narrow the scope down to this field of view (degrees), no further.
    static constexpr float kNarrowestScopeFOV = 5.0f;

    const RifleTraits& Traits() const { return _traits; }
    // Ready: a press may start a new shot.
    bool CanFire() const { return _canFire; }
    // A press has scoped in and the next release fires.
    bool CanScope() const { return _canScope; }
    // Stay-scoped rifles: the scope is up (always false for single-shot ones).
    bool Scoped() const { return _scoped; }
    float NormalCameraFOV() const { return _normalCameraFOV; }

    // Set in the scene (the initial scopeFOV is replaced by the map's value
    // at every loadout). The two waits are made on creation: later changes
    // of postFireTime and preScopeTime are not seen; fireRate is read anew
    // for every shot.
    float postFireTime = 0.4f;
    float preScopeTime = 0.15f;
    platform::Ref<platform::GameObject> scopeImage;
    platform::Ref<platform::GameObject> weaponCamera;
    float scopeFOV = 20.0f;
    platform::Ref<MouseLook> mouseLook;
    float fireRate = 1.0f;
    // Recoil kick, Euler degrees about x, y, z, and the length of one leg.
    platform::Vec3 shakeStrength{-3.0f, 0.0f, 0.0f};
    float shakeDuration = 0.08f;
    // Only described (and so only settable) on rifles with a second sound set.
    bool russian = false;
    float hitDamage = 25.0f;

protected:
    platform::Ref<LevelState> _generalManager;
    platform::Ref<SoundManager> _soundManager;
    platform::Ref<platform::Animator> _animatorSniper;
    platform::Ref<Fire> _fire;
    platform::Ref<platform::Camera> _mainCamera;
    float _normalCameraFOV = 60.0f;
    platform::WaitForSeconds _waitTime;
    platform::WaitForSeconds _overlayWaitTime;
    bool _canScope = false;
    bool _canFire = false;
    bool _scoped = false;

    // Whether a release while scoped starts the shot (a launcher with no
    // rockets left says no, and stays scoped).
    virtual bool ReadyToFire() const { return true; }
    // The single-shot fire routine, from the release to AfterFire.
    virtual platform::Routine FireGun();
    // The wait after the shot sequence, ending with the gun ready again.
    virtual platform::Routine WaitFireRate();
    // The scope overlay up or down; a rifle also swaps the gun-model view.
    virtual void ShowScopeOverlay(bool scoped);

    void AfterFire();
    void EnableGun() { _canFire = true; }
    void SetCameraFOV(float degrees);
    void PlaySound(const char* name);

private:
    void Control(bool waitRaycast);
    bool PointerReleasedThisFrame() const;
    platform::Routine ScopeView();
    void DuringScopeView();
    void FireAtOnce();
    void ResetBeforeChanging();
    void CameraScopeFOV();
    void SetScopedAnimation(bool scoped);
    void PlayGunSound();
    void PlayReloadIfDue();

    const RifleTraits& _traits;
};

}  // namespace game
