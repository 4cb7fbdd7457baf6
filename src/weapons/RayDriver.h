#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "weapons/RapidFireGun.h"

namespace platform {
class GameObject;
class LaserBeam;
class PulseBeam;
}  // namespace platform

namespace game {

// The rapid-fire gun with a beam ("Ray Driver"). When a press has spun up it
// makes a beam from Prefabs[Prefab] at FirePoint, a child of the gun; at
// each shot FirePoint turns toward the point under the crosshair (raised 3
// units and moved 3 units along the world's -x), the beam is turned to end
// on that point, and a release fades the beam and removes it a second later.
//
// Putting the gun away leaves a live beam in place, hidden with the gun: it
// shows again when the gun comes back, no second beam is made while it
// lives, and the next release fades it.
class RayDriver final : public RapidFireGun {
public:
    FREEZESHOT_COMPONENT(RayDriver)

    void DescribeFields(platform::FieldVisitor& fields) override;

    // Makes the beam (removing the previous one) and takes its effect.
    void EnableLaser();
    // Fades the beam out and removes it one second later.
    void DisableLaser();

    bool LaserActive() const { return _laserActive; }

    // Set in the scene: where the beam starts, the beam templates (template
    // paths) and which of them to make.
    platform::Ref<platform::GameObject> FirePoint;
    std::vector<std::string> Prefabs;
    int Prefab = 0;
    // The last aim of FirePoint.
    platform::Vec3 direction{0.0f, 0.0f, 1.0f};
    platform::Quat rotation = platform::IdentityQuat();
    // The live beam and its effect of either kind (either may be empty).
    platform::Ref<platform::GameObject> Instance;
    platform::Ref<platform::LaserBeam> LaserScript;
    platform::Ref<platform::PulseBeam> LaserScript2;

protected:
    void OnSpunUp() override;
    void AfterShot() override;
    void OnRelease() override;

private:
    void RotateToMouseDirection(platform::GameObject& point, const platform::Vec3& destination);

    bool _laserActive = false;
};

}  // namespace game
