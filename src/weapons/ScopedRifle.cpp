#include "weapons/ScopedRifle.h"

#include <algorithm>

#include "level/LevelState.h"
#include "platform/animation/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "presentation/SoundManager.h"
#include "weapons/Fire.h"
#include "weapons/MouseLook.h"

namespace game {

ScopedRifle::ScopedRifle(const RifleTraits& traits) : _traits(traits) {}

void ScopedRifle::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("postFireTime", postFireTime);
    fields.Field("preScopeTime", preScopeTime);
    fields.Field("scopeImage", scopeImage);
    fields.Field("weaponCamera", weaponCamera);
    fields.Field("scopeFOV", scopeFOV);
    fields.Field("mouseLook", mouseLook);
    fields.Field("fireRate", fireRate);
    fields.Field("shakeStrength", shakeStrength);
    fields.Field("shakeDuration", shakeDuration);
    if (_traits.HasRussianField()) {
        fields.Field("russian", russian);
    }
    fields.Field("hitDamage", hitDamage);
    fields.Field("_normalCameraFOV", _normalCameraFOV);
    fields.Field("_canScope", _canScope);
    fields.Field("_canFire", _canFire);
    if (!_traits.SingleShot()) {
        fields.Field("_scoped", _scoped);
    }
}

void ScopedRifle::Awake() {
    _waitTime = platform::WaitForSeconds{postFireTime};
    _overlayWaitTime = platform::WaitForSeconds{preScopeTime};
    _fire = GetGameObject().GetComponentInParent<Fire>();
    _animatorSniper = GetComponent<platform::Animator>();
}

void ScopedRifle::Start() {
    _mainCamera = platform::Camera::Main(GetScene());
    if (platform::Camera* camera = _mainCamera.Get()) {
        _normalCameraFOV = camera->FieldOfView();
    }
    _generalManager = LevelState::Current();
    _soundManager = SoundManager::Instance;
    // A loadout that activated this gun before its first frame (its object
    // was hidden in the scene, so Start waited) keeps it in hand.
    if (!_canFire) {
        GetGameObject().SetActive(false);
    }
}

void ScopedRifle::ActivateGun() {
    GetGameObject().SetActive(true);
    _canFire = true;
    if (!_traits.SingleShot()) {
        _scoped = false;
    }
}

void ScopedRifle::DeActivateGun() {
    if (!_traits.SingleShot()) {
        _scoped = false;
    }
    ResetBeforeChanging();
    _canFire = false;
    // Put away, it forgets the press that raised its scope: the release
    // that comes after (on a panel's control, say) fires nothing.
    _canScope = false;
    // Hiding ends the pending scope-in, post-shot and fire-rate routines.
    GetGameObject().SetActive(false);
}

void ScopedRifle::GunControl(bool waitRaycast) {
    Control(waitRaycast);
}

void ScopedRifle::UpdateScopeView(float val) {
    // Each red light narrows the scope; past a few degrees the view would be
    // a blur of one runner's shirt, and at 0 or less it turns inside out.
    // A map's own narrower view is left as it is.
    scopeFOV = val < 0.0f ? std::max(scopeFOV + val, std::min(scopeFOV, kNarrowestScopeFOV)) : scopeFOV + val;
    if (!_traits.SingleShot()) {
        // Stay-scoped: a red light narrows a raised scope at once.
        CameraScopeFOV();
    }
}

void ScopedRifle::SetScopeFOV(float val) {
    scopeFOV = val;
}

void ScopedRifle::DebugMessage() {
    GetLog().Info(GetGameObject().Name());
}

void ScopedRifle::Control(bool waitRaycast) {
    if (_canFire && waitRaycast) {
        _canScope = true;
        _canFire = false;
        if (_traits.SingleShot()) {
            StartRoutine(ScopeView());
        } else if (!_scoped) {
            _scoped = true;
            StartRoutine(ScopeView());
        }
        return;
    }
    if (_canScope && PointerReleasedThisFrame() && ReadyToFire()) {
        _canScope = false;
        if (_traits.SingleShot()) {
            StartRoutine(FireGun());
        } else {
            FireAtOnce();
        }
    }
}

bool ScopedRifle::PointerReleasedThisFrame() const {
    const auto* input = GetEngine().GetSystem<platform::Input>();
    return input != nullptr && input->GetMouseButtonUp(0);
}

platform::Routine ScopedRifle::ScopeView() {
    SetScopedAnimation(true);
    co_await _overlayWaitTime;
    DuringScopeView();
}

void ScopedRifle::ShowScopeOverlay(bool scoped) {
    // Looking through the scope hides the gun model's own view.
    if (auto* image = scopeImage.Get()) {
        image->SetActive(scoped);
    }
    if (auto* view = weaponCamera.Get()) {
        view->SetActive(!scoped);
    }
}

void ScopedRifle::DuringScopeView() {
    ShowScopeOverlay(true);
    if (_traits.SingleShot()) {
        SetCameraFOV(scopeFOV);
    } else {
        CameraScopeFOV();
    }
    if (auto* look = mouseLook.Get()) {
        look->ChangeToScopeSensitivity();
    }
}

platform::Routine ScopedRifle::FireGun() {
    if (auto* look = mouseLook.Get()) {
        look->ShakeCamera(shakeStrength, shakeDuration);
    }
    if (auto* manager = _generalManager.Get()) {
        manager->DisableTouch();
    }
    PlayGunSound();
    if (auto* fire = _fire.Get()) {
        fire->FireGun(&GetGameObject(), true);
    }
    PlayReloadIfDue();
    co_await _waitTime;
    AfterFire();
}

void ScopedRifle::FireAtOnce() {
    if (auto* look = mouseLook.Get()) {
        look->ShakeCamera(shakeStrength, shakeDuration);
    }
    PlayGunSound();
    if (auto* fire = _fire.Get()) {
        fire->FireGun(&GetGameObject(), true);
    }
    PlayReloadIfDue();
    StartRoutine(WaitFireRate());
}

void ScopedRifle::AfterFire() {
    ShowScopeOverlay(false);
    SetScopedAnimation(false);
    SetCameraFOV(_normalCameraFOV);
    if (auto* manager = _generalManager.Get()) {
        manager->EnableTouch();
    }
    if (auto* look = mouseLook.Get()) {
        look->ResetSensitivity();
    }
    StartRoutine(WaitFireRate());
}

platform::Routine ScopedRifle::WaitFireRate() {
    co_await platform::WaitForSeconds{fireRate};
    EnableGun();
}

void ScopedRifle::ResetBeforeChanging() {
    ShowScopeOverlay(false);
    SetScopedAnimation(false);
    SetCameraFOV(_normalCameraFOV);
    if (_traits.SingleShot()) {
        if (auto* manager = _generalManager.Get()) {
            manager->EnableTouch();
        }
    }
    if (auto* look = mouseLook.Get()) {
        look->ResetSensitivity();
    }
}

void ScopedRifle::CameraScopeFOV() {
    if (_scoped) {
        SetCameraFOV(scopeFOV);
    }
}

void ScopedRifle::SetCameraFOV(float degrees) {
    // Without a main camera there is no view to zoom; the step is skipped.
    if (auto* camera = _mainCamera.Get()) {
        camera->SetFieldOfView(degrees);
    }
}

void ScopedRifle::SetScopedAnimation(bool scoped) {
    if (auto* animator = _animatorSniper.Get()) {
        animator->SetBool("Scoped", scoped);
    }
}

void ScopedRifle::PlayGunSound() {
    const bool russianSet = _traits.HasRussianField() && russian;
    PlaySound(russianSet ? _traits.russianGunSound : _traits.gunSound);
}

void ScopedRifle::PlayReloadIfDue() {
    switch (_traits.reload) {
        case ReloadSound::Always:
            PlaySound("Reload");
            break;
        case ReloadSound::Never:
            break;
        case ReloadSound::UnlessRussian:
            if (!russian) {
                PlaySound("Reload");
            }
            break;
    }
}

void ScopedRifle::PlaySound(const char* name) {
    if (auto* sounds = _soundManager.Get()) {
        sounds->Play(name);
    }
}

}  // namespace game
