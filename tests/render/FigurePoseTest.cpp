#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/render/FigurePose.h"

using namespace platform;

namespace {

// Where a hanging limb's end (1 below its joint) goes under the pose.
Vec3 HangingEnd(const Pose& pose, Limb limb) {
    return pose.Of(limb) * Vec3(0.0f, -1.0f, 0.0f);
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
        const Pose pose = FigurePose::Evaluate("Contestant", "Run", t);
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
    const Pose a = FigurePose::Evaluate("Contestant", "Run", 0.37f);
    const Pose b = FigurePose::Evaluate("Contestant", "Run", 0.37f);
    for (int i = 0; i < kLimbCount; ++i) {
        EXPECT_EQ(a.limbs[static_cast<std::size_t>(i)], b.limbs[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(a.bodyOffset, b.bodyOffset);
    const Pose later = FigurePose::Evaluate("Contestant", "Run", 0.52f);
    EXPECT_NE(HangingEnd(a, Limb::LeftLeg), HangingEnd(later, Limb::LeftLeg));
}

TEST(FigurePoseTest, EachStateHasItsLook) {
    // Dancing raises both arms above the shoulders.
    for (const char* controller : {"Contestant", "Guard"}) {
        for (float t : {0.0f, 0.3f, 0.9f}) {
            const Pose dance = FigurePose::Evaluate(controller, "Dance", t);
            EXPECT_GT(HangingEnd(dance, Limb::LeftArm).y, 0.3f) << controller << " " << t;
            EXPECT_GT(HangingEnd(dance, Limb::RightArm).y, 0.3f) << controller << " " << t;
        }
    }
    // Aiming holds the gun arm straight out in front.
    const Pose aim = FigurePose::Evaluate("Guard", "Aim", 0.5f);
    EXPECT_GT(HangingEnd(aim, Limb::RightArm).z, 0.9f);
    // Standing (and any state without a pose of its own) keeps the legs under the body.
    for (const char* state : {"Idle", "Stand", "NoSuchState"}) {
        for (const char* controller : {"Contestant", "Guard", "OldMan"}) {
            const Pose pose = FigurePose::Evaluate(controller, state, 2.0f);
            EXPECT_NEAR(HangingEnd(pose, Limb::LeftLeg).y, -1.0f, 1e-4f) << controller << " " << state;
            EXPECT_LT(std::fabs(pose.bodyOffset.y), 0.01f);
        }
    }
    // The old man runs stooped, further forward than a contestant.
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const float oldLean = (FigurePose::Evaluate("OldMan", "Run", 0.0f).upperBody * up).z;
    const float youngLean = (FigurePose::Evaluate("Contestant", "Run", 0.0f).upperBody * up).z;
    EXPECT_GT(oldLean, youngLean);
    EXPECT_GT(youngLean, 0.0f);
}

}  // namespace
