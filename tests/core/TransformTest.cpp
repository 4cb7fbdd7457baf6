#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

using namespace platform;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public ::testing::Test {
protected:
    Engine engine;
    Scene& scene = engine.ActiveScene();
};

TEST_F(TransformTest, ChildWorldPoseFollowsItsParent) {
    GameObject* parent = scene.CreateObject("p");
    GameObject* child = scene.CreateObject("c", parent);
    parent->GetTransform().SetLocalPosition({10, 0, 0});
    parent->GetTransform().SetLocalEulerAngles({0, 90, 0});
    parent->GetTransform().SetLocalScale(Vec3(2.0f));
    child->GetTransform().SetLocalPosition({0, 0, 1});
    // The parent faces +x after a quarter turn, so the child's forward step lands on +x, doubled.
    ExpectNear(child->GetTransform().Position(), {12, 0, 0});
    ExpectNear(child->GetTransform().Forward(), {1, 0, 0});
    child->GetTransform().SetPosition({10, 5, 0});
    ExpectNear(child->GetTransform().LocalPosition(), {0, 2.5f, 0});
}

TEST_F(TransformTest, DetachKeepsTheWorldPose) {
    GameObject* parent = scene.CreateObject("p");
    GameObject* child = scene.CreateObject("c", parent);
    parent->GetTransform().SetLocalPosition({1, 2, 3});
    parent->GetTransform().SetLocalEulerAngles({0, 45, 0});
    child->GetTransform().SetLocalPosition({0, 1, 4});
    const Vec3 before = child->GetTransform().Position();
    const Vec3 forward = child->GetTransform().Forward();
    child->GetTransform().Detach();
    EXPECT_EQ(child->GetTransform().Parent(), nullptr);
    EXPECT_TRUE(parent->GetTransform().Children().empty());
    ExpectNear(child->GetTransform().Position(), before);
    ExpectNear(child->GetTransform().Forward(), forward);
}

TEST_F(TransformTest, ChildrenKeepTheirOrderAndReparentingRefusesCycles) {
    GameObject* a = scene.CreateObject("a");
    GameObject* b = scene.CreateObject("b", a);
    GameObject* c = scene.CreateObject("c", a);
    EXPECT_EQ(a->GetTransform().GetChild(0), &b->GetTransform());
    EXPECT_EQ(a->GetTransform().GetChild(1), &c->GetTransform());
    a->GetTransform().SetParent(&b->GetTransform());  // would make a its own grandparent
    EXPECT_EQ(a->GetTransform().Parent(), nullptr);
    EXPECT_EQ(a->GetTransform().Find("c"), &c->GetTransform());
}

TEST_F(TransformTest, EulerAnglesRoundTripWithYUp) {
    for (const Vec3& e : {Vec3(10, 20, 30), Vec3(350, 90.5f, 0), Vec3(0, 180, 0), Vec3(80, 300, 45)}) {
        const Vec3 back = EulerFromQuat(QuatFromEuler(e));
        const Quat q1 = QuatFromEuler(e);
        const Quat q2 = QuatFromEuler(back);
        EXPECT_NEAR(std::abs(glm::dot(q1, q2)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
    }
    // Turning right about y takes forward toward +x; pitching down by x tilts forward below the horizon.
    ExpectNear(QuatFromEuler({0, 90, 0}) * kForward, {1, 0, 0});
    EXPECT_LT((QuatFromEuler({30, 0, 0}) * kForward).y, 0.0f);
}

TEST_F(TransformTest, RotateAboutUpTurnsInLocalSpace) {
    GameObject* o = scene.CreateObject("o");
    o->GetTransform().SetLocalEulerAngles({0, 0, 90});  // rolled onto its side
    o->GetTransform().RotateAboutUp(90);
    // Its own up now points along world -x, so turning about it keeps up where it is.
    ExpectNear(o->GetTransform().Up(), QuatFromEuler({0, 0, 90}) * kUp);
    ExpectNear(o->GetTransform().Forward(), QuatFromEuler({0, 0, 90}) * kRight);
}

}  // namespace
