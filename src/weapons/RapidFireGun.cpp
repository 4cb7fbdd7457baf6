/*
 * Turns a held press into zoom, spin-up and repeated shots. GunControl passes the press state to
 * MachineGunControl, which advances two timers by the frame time: _startingFireRate must reach the
 * spin-up time before _fireRate begins to count toward a shot. A release or DeActivateGun clears
 * both timers and the flags, and restores the field of view Start read from the main camera.
 * Subclasses join in through OnSpunUp, AfterShot and OnRelease.
 */
#include "weapons/RapidFireGun.h"

#include "level/LevelState.h"
#include "platform/animation/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/tween/Tween.h"
#include "presentation/SoundManager.h"
#include "weapons/Fire.h"

namespace game {

namespace {
constexpr float kShakeSeconds = 0.1f;
constexpr float kShakeStrength = 0.1f;
}  // namespace

void RapidFireGun::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("m_scopeImage", m_scopeImage);
    fields.Field("m_scopeFOV", m_scopeFOV);
    fields.Field("m_fireRate", m_fireRate);
    fields.Field("muzzleParticle", muzzleParticle);
    fields.Field("hitDamage", hitDamage);
    fields.Field("_fireRate", _fireRate);
    fields.Field("_startingFireRate", _startingFireRate);
    fields.Field("_machinegunScoped", _machinegunScoped);
    fields.Field("_machinegunSoundPlay", _machinegunSoundPlay);
    fields.Field("_normalCameraFOV", _normalCameraFOV);
}

void RapidFireGun::Awake() {
    _fire = GetGameObject().GetComponentInParent<Fire>();
    _animatorMachineGun = GetComponent<platform::Animator>();
}

void RapidFireGun::Start() {
    _mainCamera = platform::Camera::Main(GetScene());
    if (platform::Camera* camera = _mainCamera.Get()) {
        _normalCameraFOV = camera->FieldOfView();
    }
    _soundManager = SoundManager::Instance;
    // Credits the spin-up timer with one shot interval: with the default 0.1 a first press needs
    // 1.4 seconds, not 1.5, unless DeActivateGun has cleared the timer before it.
    _startingFireRate = m_fireRate;
    // A loadout that activated this gun before its first frame keeps it shown.
    if (!_activated) {
        GetGameObject().SetActive(false);
    }
}

void RapidFireGun::ActivateGun() {
    _activated = true;
    GetGameObject().SetActive(true);
    // Put away and taken out again as the end screens come up, the gun
    // leaves its crosshair off: nothing of the shooter's view shows over them.
    const LevelState* level = LevelState::Current();
    const bool ended = level != nullptr && level->CurrentState() == GameState::GameEnd;
    if (auto* image = m_scopeImage.Get(); image != nullptr && !ended) {
        image->SetActive(true);
    }
}

// Does what a release does to the timers, zoom and sound, and hides the crosshair too, but does
// not call OnRelease.
void RapidFireGun::DeActivateGun() {
    ResetBeforeChanging();
    _activated = false;
    GetGameObject().SetActive(false);
}

void RapidFireGun::GunControl(bool waitRaycast) {
    MachineGunControl(waitRaycast);
}

void RapidFireGun::DebugMessage() {
    GetLog().Info(GetGameObject().Name());
}

// A false waitRaycast does nothing by itself: only the frame in which button 0 goes up resets the
// gun, and until then zoom, sound and timers stay as they are.
void RapidFireGun::MachineGunControl(bool waitRaycast) {
    SoundManager* sounds = _soundManager.Get();
    if (waitRaycast) {
        // Runs once per press, so a scope angle set while the press is held is not used until the
        // next one.
        if (!_machinegunScoped) {
            _machinegunScoped = true;
            SetScopedAnimation(true);
            SetCameraFOV(m_scopeFOV);
            if (sounds != nullptr) {
                sounds->Play("MachinegunStart");
            }
        }
        const float dt = GetTime().DeltaTime();
        _startingFireRate += dt;
        if (_startingFireRate < kSpinUpSeconds) {
            return;
        }
        // Reached on every frame of the held press after the spin-up, not just the first, so an
        // override must bear repeated calls.
        OnSpunUp();
        if (!_machinegunSoundPlay) {
            if (sounds != nullptr) {
                sounds->Play("MachinegunMid");
            }
            _machinegunSoundPlay = true;
        }
        // m_fireRate is the seconds between shots. Time past it is dropped: with 0.03-second
        // frames and an interval of 0.1 the timer reads 0.03, 0.06, 0.09, 0.12 and fires on the
        // fourth frame, so shots come every 0.12 seconds.
        _fireRate += dt;
        if (_fireRate >= m_fireRate) {
            _fireRate = 0.0f;
            FireMachineGun();
            ShakeCamera();
            if (auto* muzzle = muzzleParticle.Get()) {
                muzzle->Play();
            }
        }
        return;
    }
    if (PointerReleasedThisFrame()) {
        // Called before the resets, so an override still sees the timers and the scoped flag of
        // the press that ended.
        OnRelease();
        _machinegunScoped = false;
        _fireRate = 0.0f;
        _startingFireRate = 0.0f;
        UnScopeMachineGun();
    }
}

bool RapidFireGun::PointerReleasedThisFrame() const {
    const auto* input = GetEngine().GetSystem<platform::Input>();
    return input != nullptr && input->GetMouseButtonUp(0);
}

void RapidFireGun::FireMachineGun() {
    // Without a Fire found in Awake no shot is passed on, yet the hook, the shake and the muzzle
    // flash still follow.
    if (auto* fire = _fire.Get()) {
        fire->FireGun(&GetGameObject(), false);
    }
    AfterShot();
}

void RapidFireGun::ShakeCamera() {
    if (platform::Camera* camera = _mainCamera.Get()) {
        // A shake still running would hand its offset to the next one as its
        // rest; ending it first keeps the camera where it belongs.
        _shake.Kill(true);
        _shake = platform::Tween::ShakePosition(camera->GetTransform(), platform::Vec3(kShakeStrength),
                                                kShakeSeconds, 0);
    }
}

void RapidFireGun::UnScopeMachineGun() {
    SetScopedAnimation(false);
    SetCameraFOV(_normalCameraFOV);
    if (auto* sounds = _soundManager.Get()) {
        sounds->Stop("MachinegunMid");
    }
    // Cleared together with the stop, or the next spin-up would not start the sound again.
    _machinegunSoundPlay = false;
}

void RapidFireGun::ResetBeforeChanging() {
    _machinegunScoped = false;
    _fireRate = 0.0f;
    _startingFireRate = 0.0f;
    SetScopedAnimation(false);
    if (auto* image = m_scopeImage.Get()) {
        image->SetActive(false);
    }
    SetCameraFOV(_normalCameraFOV);
    if (auto* sounds = _soundManager.Get()) {
        sounds->Stop("MachinegunMid");
    }
    _machinegunSoundPlay = false;
}

void RapidFireGun::SetCameraFOV(float degrees) {
    if (auto* camera = _mainCamera.Get()) {
        camera->SetFieldOfView(degrees);
    }
}

void RapidFireGun::SetScopedAnimation(bool scoped) {
    if (auto* animator = _animatorMachineGun.Get()) {
        animator->SetBool("Scoped", scoped);
    }
}

}  // namespace game
