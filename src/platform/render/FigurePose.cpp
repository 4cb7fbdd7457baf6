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

Pose Running(const Gait& gait, float t) {
    Pose pose;
    const float phase = kTau * gait.cadence * t;
    const float s = std::sin(phase);
    pose.Of(Limb::LeftLeg) = Rx(-gait.legSwing * s);
    pose.Of(Limb::RightLeg) = Rx(gait.legSwing * s);
    // The knee folds most while the leg comes through from behind.
    const float lagged = std::sin(phase - 0.9f);
    pose.Of(Limb::LeftShin) = Rx(gait.kneeBend + gait.kneeLift * std::fmax(0.0f, -lagged));
    pose.Of(Limb::RightShin) = Rx(gait.kneeBend + gait.kneeLift * std::fmax(0.0f, lagged));
    pose.Of(Limb::LeftArm) = Rx(gait.armSwing * s);
    pose.Of(Limb::RightArm) = Rx(-gait.armSwing * s);
    pose.Of(Limb::LeftForearm) = Rx(-gait.elbowBend);
    pose.Of(Limb::RightForearm) = Rx(-gait.elbowBend);
    pose.Of(Limb::Head) = Rx(-gait.headTilt);
    pose.upperBody = Rx(gait.lean) * Ry(gait.twist * s);
    pose.bodyOffset.y = gait.bob * std::fabs(std::cos(phase)) - gait.bob * 0.5f;
    return pose;
}

Pose Standing(float t) {
    Pose pose;
    const float breath = std::sin(kTau * 0.3f * t);
    pose.upperBody = Rx(1.0f * breath);
    pose.Of(Limb::Head) = Rx(-1.0f * breath);
    pose.Of(Limb::LeftForearm) = Rx(-10.0f);
    pose.Of(Limb::RightForearm) = Rx(-10.0f);
    pose.bodyOffset.y = 0.004f * breath;
    return pose;
}

Pose HandsFolded(float t) {
    Pose pose = Standing(t);
    // Upper arms a little forward and in, forearms folded across in front.
    pose.Of(Limb::LeftArm) = Rx(-18.0f) * Rz(14.0f);
    pose.Of(Limb::RightArm) = Rx(-18.0f) * Rz(-14.0f);
    pose.Of(Limb::LeftForearm) = Rx(-62.0f);
    pose.Of(Limb::RightForearm) = Rx(-62.0f);
    return pose;
}

Pose Aiming(float t) {
    Pose pose = Standing(t);
    pose.Of(Limb::RightArm) = Rx(-86.0f) * Rz(-4.0f);
    pose.Of(Limb::RightForearm) = IdentityQuat();
    pose.Of(Limb::LeftArm) = Rx(-74.0f) * Rz(32.0f);
    pose.Of(Limb::LeftForearm) = Rx(-18.0f);
    pose.Of(Limb::Head) = Rx(4.0f);
    pose.upperBody = Ry(-8.0f);
    return pose;
}

Pose Dancing(float t) {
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

Pose FigurePose::Evaluate(PoseKind kind, const Gait& gait, float stateTime) {
    switch (kind) {
        case PoseKind::HandsFolded:
            return HandsFolded(stateTime);
        case PoseKind::Running:
            return Running(gait, stateTime);
        case PoseKind::Dancing:
            return Dancing(stateTime);
        case PoseKind::Aiming:
            return Aiming(stateTime);
        case PoseKind::Standing:
            break;
    }
    return Standing(stateTime);
}

}  // namespace platform
