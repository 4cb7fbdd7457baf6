#include "platform/render/FigurePose.h"

#include <cmath>

namespace platform {

namespace {

constexpr std::array<const char*, kLimbCount> kLimbNames{"none",    "hips",        "torso",    "head",
                                                         "leftArm", "leftForearm", "rightArm", "rightForearm",
                                                         "leftLeg", "leftShin",    "rightLeg", "rightShin"};

constexpr float kTau = 6.2831853f;

Quat Rx(float degrees) {
    return AngleAxis(degrees, kRight);
}
Quat Ry(float degrees) {
    return AngleAxis(degrees, kUp);
}
Quat Rz(float degrees) {
    return AngleAxis(degrees, kForward);
}

// Signs to remember: a positive turn about x swings a hanging limb backward
// and leans an upright one forward; about z it swings a hanging left arm
// in toward the body.

struct Gait {
    float cadence;   // strides per state second
    float legSwing;  // degrees either way
    float kneeBase;
    float kneeLift;
    float armSwing;
    float elbow;
    float lean;
    float headTilt;
    float bob;
    float twist;
};

Pose Run(const Gait& gait, float t) {
    Pose pose;
    const float phase = kTau * gait.cadence * t;
    const float s = std::sin(phase);
    pose.Of(Limb::LeftLeg) = Rx(-gait.legSwing * s);
    pose.Of(Limb::RightLeg) = Rx(gait.legSwing * s);
    // The knee folds most while the leg comes through from behind.
    const float lagged = std::sin(phase - 0.9f);
    pose.Of(Limb::LeftShin) = Rx(gait.kneeBase + gait.kneeLift * std::fmax(0.0f, -lagged));
    pose.Of(Limb::RightShin) = Rx(gait.kneeBase + gait.kneeLift * std::fmax(0.0f, lagged));
    pose.Of(Limb::LeftArm) = Rx(gait.armSwing * s);
    pose.Of(Limb::RightArm) = Rx(-gait.armSwing * s);
    pose.Of(Limb::LeftForearm) = Rx(-gait.elbow);
    pose.Of(Limb::RightForearm) = Rx(-gait.elbow);
    pose.Of(Limb::Head) = Rx(-gait.headTilt);
    pose.upperBody = Rx(gait.lean) * Ry(gait.twist * s);
    pose.bodyOffset.y = gait.bob * std::fabs(std::cos(phase)) - gait.bob * 0.5f;
    return pose;
}

Pose Stand(float t) {
    Pose pose;
    const float breath = std::sin(kTau * 0.3f * t);
    pose.upperBody = Rx(1.0f * breath);
    pose.Of(Limb::Head) = Rx(-1.0f * breath);
    pose.Of(Limb::LeftForearm) = Rx(-10.0f);
    pose.Of(Limb::RightForearm) = Rx(-10.0f);
    pose.bodyOffset.y = 0.004f * breath;
    return pose;
}

Pose GuardStand(float t) {
    Pose pose = Stand(t);
    // Hands folded in front, a guard's wait.
    pose.Of(Limb::LeftArm) = Rx(-18.0f) * Rz(14.0f);
    pose.Of(Limb::RightArm) = Rx(-18.0f) * Rz(-14.0f);
    pose.Of(Limb::LeftForearm) = Rx(-62.0f);
    pose.Of(Limb::RightForearm) = Rx(-62.0f);
    return pose;
}

Pose Aim(float t) {
    Pose pose = Stand(t);
    pose.Of(Limb::RightArm) = Rx(-86.0f) * Rz(-4.0f);
    pose.Of(Limb::RightForearm) = IdentityQuat();
    pose.Of(Limb::LeftArm) = Rx(-74.0f) * Rz(32.0f);
    pose.Of(Limb::LeftForearm) = Rx(-18.0f);
    pose.Of(Limb::Head) = Rx(4.0f);
    pose.upperBody = Ry(-8.0f);
    return pose;
}

Pose Dance(float t) {
    Pose pose;
    const float phase = kTau * 1.2f * t;
    const float s = std::sin(phase);
    pose.Of(Limb::LeftArm) = Rz(-150.0f + 22.0f * s);
    pose.Of(Limb::RightArm) = Rz(150.0f + 22.0f * s);
    pose.Of(Limb::LeftForearm) = Rx(-25.0f);
    pose.Of(Limb::RightForearm) = Rx(-25.0f);
    const float bounce = std::fabs(s);
    pose.Of(Limb::LeftLeg) = Rz(-7.0f) * Rx(-10.0f * bounce);
    pose.Of(Limb::RightLeg) = Rz(7.0f) * Rx(-10.0f * bounce);
    pose.Of(Limb::LeftShin) = Rx(20.0f * bounce);
    pose.Of(Limb::RightShin) = Rx(20.0f * bounce);
    pose.upperBody = Rz(9.0f * s);
    pose.Of(Limb::Head) = Rz(-6.0f * s);
    pose.body = Ry(16.0f * std::sin(phase * 0.5f));
    pose.bodyOffset.y = 0.05f * bounce - 0.03f;
    return pose;
}

constexpr Gait kContestantRun{1.4f, 34.0f, 12.0f, 62.0f, 32.0f, 72.0f, 9.0f, 6.0f, 0.05f, 6.0f};
// Old legs: short steps, a stoop, little bounce.
constexpr Gait kOldManRun{1.1f, 22.0f, 10.0f, 34.0f, 14.0f, 38.0f, 20.0f, 14.0f, 0.02f, 3.0f};

}  // namespace

std::optional<Limb> LimbFromName(const std::string& name) {
    for (int i = 0; i < kLimbCount; ++i) {
        if (name == kLimbNames[static_cast<std::size_t>(i)]) {
            return static_cast<Limb>(i);
        }
    }
    return std::nullopt;
}

const char* LimbName(Limb limb) {
    return kLimbNames[static_cast<std::size_t>(limb)];
}

Limb LimbForBone(const std::string& bone) {
    // Rig names carry a prefix ("mixamorig:"); only the end says the limb.
    const std::size_t colon = bone.rfind(':');
    const std::string base = colon == std::string::npos ? bone : bone.substr(colon + 1);
    struct Entry {
        const char* name;
        Limb limb;
    };
    static constexpr Entry kBones[] = {
        {"Hips", Limb::Hips},           {"Spine", Limb::Torso},
        {"Torso", Limb::Torso},         {"Head", Limb::Head},
        {"LeftArm", Limb::LeftArm},     {"LeftForeArm", Limb::LeftForearm},
        {"RightArm", Limb::RightArm},   {"RightForeArm", Limb::RightForearm},
        {"LeftUpLeg", Limb::LeftLeg},   {"LeftLeg", Limb::LeftShin},
        {"RightUpLeg", Limb::RightLeg}, {"RightLeg", Limb::RightShin},
    };
    for (const Entry& entry : kBones) {
        if (base == entry.name) {
            return entry.limb;
        }
    }
    return Limb::None;
}

Limb ParentLimb(Limb limb) {
    switch (limb) {
        case Limb::LeftForearm:
            return Limb::LeftArm;
        case Limb::RightForearm:
            return Limb::RightArm;
        case Limb::LeftShin:
            return Limb::LeftLeg;
        case Limb::RightShin:
            return Limb::RightLeg;
        default:
            return Limb::None;
    }
}

bool InUpperBody(Limb limb) {
    switch (limb) {
        case Limb::Torso:
        case Limb::Head:
        case Limb::LeftArm:
        case Limb::LeftForearm:
        case Limb::RightArm:
        case Limb::RightForearm:
            return true;
        default:
            return false;
    }
}

Pose FigurePose::Evaluate(const std::string& controller, const std::string& state, float stateTime) {
    const bool guard = controller == "Guard";
    if (state == "Run") {
        return Run(controller == "OldMan" ? kOldManRun : kContestantRun, stateTime);
    }
    if (state == "Dance") {
        return Dance(stateTime);
    }
    if (state == "Aim") {
        return Aim(stateTime);
    }
    return guard ? GuardStand(stateTime) : Stand(stateTime);
}

}  // namespace platform
