#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/render/FigurePose.h"

using namespace platform;

namespace {

// Where a hanging limb's end (1 below its joint) goes under the pose.
Vec3 HangingEnd(const Pose& pose, Limb limb) {
    return pose.Of(limb) * Vec3(0.0f, -1.0f, 0.0f);
}

// A runner's stride, as a figure's data gives it.
Gait Stride() {
    Gait gait;
    gait.cadence = 1.4f;
    gait.legSwing = 34.0f;
    gait.kneeBend = 12.0f;
    gait.kneeLift = 62.0f;
    gait.armSwing = 32.0f;
    gait.elbowBend = 72.0f;
    gait.lean = 9.0f;
    gait.headTilt = 6.0f;
    gait.bob = 0.05f;
    gait.twist = 6.0f;
    return gait;
}

TEST(FigurePoseTest, LimbsAreKnownByNameAndByBone) {
    struct Case {
        const char* bone;
        Limb limb;
    };
    const Case cases[] = {
        {"mixamorig:Hips", Limb::Hips},
        {"mixamorig:Spine", Limb::Torso},
        {"mixamorig:Head", Limb::Head},
        {"Head", Limb::Head},
        {"Torso", Limb::Torso},
        {"mixamorig:LeftArm", Limb::LeftArm},
        {"mixamorig:RightArm", Limb::RightArm},
        {"mixamorig:LeftUpLeg", Limb::LeftLeg},
        {"mixamorig:RightUpLeg", Limb::RightLeg},
        {"mixamorig:LeftLeg", Limb::LeftShin},
        {"HealthCanvas", Limb::None},
        {"", Limb::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LimbForBone(c.bone), c.limb) << c.bone;
    }
    for (int i = 0; i < kLimbCount; ++i) {
        const Limb limb = static_cast<Limb>(i);
        EXPECT_EQ(LimbFromName(LimbName(limb)), limb);
    }
    EXPECT_FALSE(LimbFromName("LeftArm").has_value());
    EXPECT_EQ(ParentLimb(Limb::LeftShin), Limb::LeftLeg);
    EXPECT_EQ(ParentLimb(Limb::RightForearm), Limb::RightArm);
    EXPECT_EQ(ParentLimb(Limb::LeftLeg), Limb::None);
    EXPECT_TRUE(InUpperBody(Limb::LeftForearm));
    EXPECT_FALSE(InUpperBody(Limb::RightShin));
}

TEST(FigurePoseTest, RunningSwingsLegsAndArmsInOppositePhase) {
    float largestSwing = 0.0f;
    for (float t = 0.0f; t < 1.5f; t += 0.05f) {
        const Pose pose = FigurePose::Evaluate(PoseKind::Running, Stride(), t);
        const float left = HangingEnd(pose, Limb::LeftLeg).z;
        const float right = HangingEnd(pose, Limb::RightLeg).z;
        // One foot forward while the other is back, and the same-side arm
        // swings against its leg.
        EXPECT_NEAR(left, -right, 1e-4f) << t;
        if (std::fabs(left) > 0.1f) {
            EXPECT_LT(left * HangingEnd(pose, Limb::LeftArm).z, 0.0f) << t;
        }
        largestSwing = std::max(largestSwing, std::fabs(left));
    }
    EXPECT_GT(largestSwing, 0.4f);
}

TEST(FigurePoseTest, APoseDependsOnlyOnTheStateTime) {
    // A contestant frozen on red (speed 0) keeps its state time, so its pose.
    const Pose a = FigurePose::Evaluate(PoseKind::Running, Stride(), 0.37f);
    const Pose b = FigurePose::Evaluate(PoseKind::Running, Stride(), 0.37f);
    for (int i = 0; i < kLimbCount; ++i) {
        EXPECT_EQ(a.limbs[static_cast<std::size_t>(i)], b.limbs[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(a.bodyOffset, b.bodyOffset);
    const Pose later = FigurePose::Evaluate(PoseKind::Running, Stride(), 0.52f);
    EXPECT_NE(HangingEnd(a, Limb::LeftLeg), HangingEnd(later, Limb::LeftLeg));
}

TEST(FigurePoseTest, EachRecipeHasItsLook) {
    // Dancing raises both arms above the shoulders.
    for (float t : {0.0f, 0.3f, 0.9f}) {
        const Pose dance = FigurePose::Evaluate(PoseKind::Dancing, Stride(), t);
        EXPECT_GT(HangingEnd(dance, Limb::LeftArm).y, 0.3f) << t;
        EXPECT_GT(HangingEnd(dance, Limb::RightArm).y, 0.3f) << t;
    }
    // Aiming holds the gun arm straight out in front.
    const Pose aim = FigurePose::Evaluate(PoseKind::Aiming, Stride(), 0.5f);
    EXPECT_GT(HangingEnd(aim, Limb::RightArm).z, 0.9f);
    // Standing keeps the legs under the body, whatever stride the figure has;
    // with the hands folded the arms come forward and the forearms fold up.
    for (PoseKind kind : {PoseKind::Standing, PoseKind::HandsFolded, PoseKind::Aiming}) {
        const Pose pose = FigurePose::Evaluate(kind, Stride(), 2.0f);
        EXPECT_NEAR(HangingEnd(pose, Limb::LeftLeg).y, -1.0f, 1e-4f) << static_cast<int>(kind);
        EXPECT_LT(std::fabs(pose.bodyOffset.y), 0.01f);
    }
    const Pose standing = FigurePose::Evaluate(PoseKind::Standing, Stride(), 2.0f);
    const Pose folded = FigurePose::Evaluate(PoseKind::HandsFolded, Stride(), 2.0f);
    EXPECT_GT(HangingEnd(folded, Limb::LeftArm).z, HangingEnd(standing, Limb::LeftArm).z + 0.2f);
    EXPECT_GT(HangingEnd(folded, Limb::LeftForearm).z, 0.8f);
}

TEST(FigurePoseTest, TheStrideIsTheGaitsNumbers) {
    const Vec3 up(0.0f, 1.0f, 0.0f);
    // A stoop: more lean, further forward; none stands the upper body up.
    Gait stooped = Stride();
    stooped.lean = 20.0f;
    Gait upright = Stride();
    upright.lean = 0.0f;
    const float lean = (FigurePose::Evaluate(PoseKind::Running, Stride(), 0.0f).upperBody * up).z;
    EXPECT_GT((FigurePose::Evaluate(PoseKind::Running, stooped, 0.0f).upperBody * up).z, lean + 0.1f);
    EXPECT_GT(lean, 0.1f);
    EXPECT_NEAR((FigurePose::Evaluate(PoseKind::Running, upright, 0.0f).upperBody * up).z, 0.0f, 1e-5f);
    // Half the cadence is the same stride at half the pace; the leg swings
    // as far as legSwing says.
    Gait slow = Stride();
    slow.cadence = 0.7f;
    float widest = 0.0f;
    for (float t = 0.0f; t < 1.0f; t += 0.05f) {
        const Vec3 fast = HangingEnd(FigurePose::Evaluate(PoseKind::Running, Stride(), t), Limb::LeftLeg);
        const Vec3 half = HangingEnd(FigurePose::Evaluate(PoseKind::Running, slow, 2.0f * t), Limb::LeftLeg);
        EXPECT_NEAR(glm::distance(fast, half), 0.0f, 1e-4f) << t;
        widest = std::max(widest, std::fabs(fast.z));
    }
    EXPECT_NEAR(widest, std::sin(glm::radians(34.0f)), 0.02f);
}

}  // namespace
