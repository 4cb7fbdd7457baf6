#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/components/FigurePoses.h"

namespace platform {

// The parts of a figure a pose moves. A forearm or shin turns at its own
// joint after its arm or leg has turned; the torso, head and arms also lean
// with the upper body.
enum class Limb {
    None,
    Hips,
    Torso,
    Head,
    LeftArm,
    LeftForearm,
    RightArm,
    RightForearm,
    LeftLeg,
    LeftShin,
    RightLeg,
    RightShin,
};

inline constexpr int kLimbCount = 12;

// "leftArm", "rightShin", ...; null for any other name.
std::optional<Limb> LimbFromName(const std::string& name);
const char* LimbName(Limb limb);
// What a bone's name says it moves ("mixamorig:LeftUpLeg" is the left leg);
// None for a name it does not know.
Limb LimbForBone(const std::string& bone);
// The limb a forearm or shin hangs from; None for the others.
Limb ParentLimb(Limb limb);
bool InUpperBody(Limb limb);

// One moment of a figure's procedural animation. Limb turns are about each
// limb's joint, in axes where the arms hang down at the sides (a model whose
// arms rest spread out says how to bring them down); the upper body turns
// about the waist and the whole body about the root, then shifts.
struct Pose {
    std::array<Quat, kLimbCount> limbs;
    Quat upperBody = IdentityQuat();
    Quat body = IdentityQuat();
    Vec3 bodyOffset{0.0f};

    Pose() { limbs.fill(IdentityQuat()); }
    const Quat& Of(Limb limb) const { return limbs[static_cast<std::size_t>(limb)]; }
    Quat& Of(Limb limb) { return limbs[static_cast<std::size_t>(limb)]; }
};

// Poses drawn from the recipe a figure's data names for its animator's state,
// for the renderer only: the bones never move, so headless runs and the
// physics see nothing of it. `stateTime` is the animator's (seconds in the
// state times its speed), so a figure frozen with speed 0 holds its pose
// mid-stride, and a faster one strides faster. Only the run takes the gait.
class FigurePose {
public:
    static Pose Evaluate(PoseKind kind, const Gait& gait, float stateTime);
};

}  // namespace platform
