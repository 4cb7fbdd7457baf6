/*
 * Ties a beam object to the firing cycle of the rapid-fire base through three overridden hooks.
 * OnSpunUp makes the beam at FirePoint, AfterShot turns FirePoint and the beam toward the current
 * aim point, and OnRelease fades the beam out. The hooks share _laserActive, which limits each
 * hold to one beam, and the refs to the beam and its two possible effects. Each ref is tested at
 * use, so a step whose object is absent is skipped.
 */
#include "weapons/RayDriver.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/Assets.h"
#include "platform/render/components/Beam.h"
#include "weapons/Fire.h"

namespace game {

namespace {
constexpr double kBeamLingers = 1.0;
// Where the beam points, from the aim point: up and along the world's -x.
const platform::Vec3 kAimRaise{0.0f, 3.0f, 0.0f};
const platform::Vec3 kAimShift{-3.0f, 0.0f, 0.0f};
}  // namespace

void RayDriver::DescribeFields(platform::FieldVisitor& fields) {
    RapidFireGun::DescribeFields(fields);
    fields.Field("FirePoint", FirePoint);
    fields.Field("Prefabs", Prefabs);
    fields.Field("Prefab", Prefab);
    fields.Field("direction", direction);
    fields.Field("_laserActive", _laserActive);
}

void RayDriver::OnSpunUp() {
    if (!_laserActive) {
        _laserActive = true;
        EnableLaser();
    }
}

void RayDriver::AfterShot() {
    platform::Vec3 p(0.0f);
    if (auto* fire = _fire.Get()) {
        p = fire->GetPosRay();
    }
    if (platform::GameObject* point = FirePoint.Get()) {
        RotateToMouseDirection(*point, p);
    }
    // The beam itself ends on the aim point, wherever the view has turned.
    if (auto* beam = LaserScript.Get()) {
        beam->AimAt(p);
    }
    if (auto* beam = LaserScript2.Get()) {
        beam->AimAt(p);
    }
}

void RayDriver::OnRelease() {
    _laserActive = false;
    DisableLaser();
}

void RayDriver::RotateToMouseDirection(platform::GameObject& point, const platform::Vec3& destination) {
    // With the aim point at (10, 2, 50) and FirePoint at (0, 1, 0), the raised and shifted target
    // is (7, 5, 50) and direction becomes (7, 4, 50); it is not normalized.
    direction = destination + kAimRaise + kAimShift - point.GetTransform().Position();
    rotation = platform::LookRotation(direction);
    point.GetTransform().SetLocalRotation(rotation);
}

void RayDriver::EnableLaser() {
    // A release leaves Instance set while the beam lingers, so spinning up again within that
    // second removes the fading beam at once.
    if (platform::GameObject* old = Instance.Get()) {
        GetScene().Destroy(old);
    }
    Instance = {};
    LaserScript = {};
    LaserScript2 = {};
    platform::GameObject* point = FirePoint.Get();
    // With two Prefabs, 0 and 1 pass, while -1 and 2 stop here. The refs are already empty by
    // then, so later aiming and fading find nothing to act on.
    if (point == nullptr || Prefab < 0 || Prefab >= static_cast<int>(Prefabs.size())) {
        return;
    }
    const platform::Transform& at = point->GetTransform();
    platform::GameObject* beam = platform::Instantiate(*this, Prefabs[static_cast<size_t>(Prefab)],
                                                       &GetGameObject(), at.Position(), at.Rotation());
    if (beam == nullptr) {
        return;
    }
    Instance = beam;
    LaserScript = beam->GetComponent<platform::LaserBeam>();
    LaserScript2 = beam->GetComponent<platform::PulseBeam>();
}

void RayDriver::DisableLaser() {
    if (auto* laser = LaserScript.Get()) {
        laser->DisablePrepare();
    }
    if (auto* pulse = LaserScript2.Get()) {
        pulse->DisablePrepare();
    }
    if (platform::GameObject* beam = Instance.Get()) {
        GetScene().Destroy(beam, kBeamLingers);
    }
}

}  // namespace game
