#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/TweenHandle.h"
#include "weapons/Gun.h"

namespace platform {
class Animator;
class Camera;
class GameObject;
class ParticleEffect;
}  // namespace platform

namespace game {

class Fire;
class SoundManager;

// The shared body of the two rapid-fire guns (Minigun, RayDriver): they fire
// for as long as the press is held. The first frame of a held press zooms the
// view and plays "MachinegunStart"; once the press has been held 1.5 seconds
// (the spin-up) "MachinegunMid" starts and a ray shot goes every m_fireRate
// seconds, each with a short shake of the camera and the muzzle flash. At
// most one shot a frame, and the shot timer restarts at each shot, so with
// frames longer than m_fireRate the gun fires once a frame. A release
// unzooms and stops "MachinegunMid". Neither gun disables touch input, and
// the red light does not narrow their zoom.
//
// RayDriver adds a beam through the hooks below; Minigun has none. The very
// first spin-up after start-up is shorter by m_fireRate (the spin-up timer
// starts there); every later one starts from 0.
class RapidFireGun : public platform::Component, public Gun {
public:
    static constexpr float kSpinUpSeconds = 1.5f;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    void ActivateGun() override;
    void DeActivateGun() override;
    void GunControl(bool waitRaycast) override;
    void UpdateScopeView(float) override {}
    void SetScopeFOV(float val) override { m_scopeFOV = val; }
    void DebugMessage() override;
    float GunDamage() override { return hitDamage; }

    // Time the press has been held, and since the last shot.
    float SpinUpTime() const { return _startingFireRate; }
    float ShotTimer() const { return _fireRate; }
    bool MachinegunScoped() const { return _machinegunScoped; }
    float NormalCameraFOV() const { return _normalCameraFOV; }

    // Set in the scene (m_scopeFOV is replaced by the map's value at every
    // loadout).
    platform::Ref<platform::GameObject> m_scopeImage;
    float m_scopeFOV = 30.0f;
    float m_fireRate = 0.1f;
    platform::Ref<platform::ParticleEffect> muzzleParticle;
    float hitDamage = 4.0f;

protected:
    // The spin-up is over for this press (RayDriver makes its beam).
    virtual void OnSpunUp() {}
    // After each shot's Fire.FireGun (RayDriver turns its beam).
    virtual void AfterShot() {}
    // The press was let go (RayDriver fades its beam).
    virtual void OnRelease() {}

    platform::Ref<Fire> _fire;

private:
    void MachineGunControl(bool waitRaycast);
    bool PointerReleasedThisFrame() const;
    void FireMachineGun();
    void ShakeCamera();
    void UnScopeMachineGun();
    void ResetBeforeChanging();
    void SetCameraFOV(float degrees);
    void SetScopedAnimation(bool scoped);

    platform::Ref<platform::Camera> _mainCamera;
    platform::Ref<SoundManager> _soundManager;
    platform::Ref<platform::Animator> _animatorMachineGun;
    float _fireRate = 0.0f;
    float _startingFireRate = 0.0f;
    bool _machinegunScoped = false;
    bool _machinegunSoundPlay = false;
    float _normalCameraFOV = 60.0f;
    bool _activated = false;
    platform::TweenHandle _shake;
};

}  // namespace game
