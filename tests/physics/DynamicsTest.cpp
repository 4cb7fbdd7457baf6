/*
 * Builds small scenes, drives them through counted frames of mostly 1/60 s, and compares poses,
 * velocities and world counts with values worked out by hand. Most tests share the fixture's
 * pattern: create objects, let Frames step the engine, then read transforms and bodies back. The
 * tests that compare runs, vary the frame time or add the physics system late make engines of
 * their own, so nothing carries over between runs. Tolerances tell what is claimed: near for
 * solved motion, exact where a body must not have been touched or a run must repeat.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Physics.h"

namespace platform::testing {
namespace {

using DynamicsTest = PhysicsFixture;

TEST_F(DynamicsTest, ASphereFallsUnderGravityAndComesToRestOnTheGround) {
    Ground();
    SphereCollider* ball = Sphere("Ball", Vec3(0, 5, 0), 0.5f);
    auto* body = ball->GetGameObject().AddComponent<Rigidbody>();

    Frames(30);
    // Half a second of free fall, stepped at 1/60 s.
    const float t = 0.5f;
    // The formula gives 5 - 1.226 = 3.774 m. Stepping updates the velocity before the position, so
    // the ball really falls 9.81 / 3600 * (1 + 2 + ... + 30) = 1.267 m, about 0.04 m further,
    // which is why the tolerance is 0.06. The velocity has no such error: thirty equal additions
    // give -4.905 m/s.
    EXPECT_NEAR(ball->GetTransform().Position().y, 5.0f - 0.5f * 9.81f * t * t, 0.06f);
    EXPECT_NEAR(body->Velocity().y, -9.81f * t, 0.01f);
    EXPECT_NEAR(ball->GetTransform().Position().x, 0.0f, 1e-5f);

    // Five more seconds leave time to land, settle and fall asleep. The centre then rests one
    // radius, 0.5 m, above the ground's top face at y = 0.
    Frames(300);
    EXPECT_NEAR(ball->GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_LT(glm::length(body->Velocity()), 0.05f);
    EXPECT_TRUE(body->IsSleeping());
    const Vec3 rest = ball->GetTransform().Position();
    Frames(10);
    // Compared exactly, since even a tiny correction written to the transform would mean that the
    // body was still being simulated or copied back.
    EXPECT_EQ(ball->GetTransform().Position(), rest) << "a sleeping body leaves its transform alone";
}

TEST_F(DynamicsTest, ImpulsesAndForcesChangeVelocityByTheirMode) {
    struct Case {
        const char* name;
        float mass;
        ForceMode mode;
        Vec3 push;
        Vec3 velocity;  // right after the push (impulses) or after one frame (forces)
        bool needsFrame;
    };
    const float dt = 1.0f / 60.0f;
    // The expected values follow from the mode. An impulse is divided by the mass: 6 / 2 = 3 and
    // 40 / 80 = 0.5 m/s. A force is divided by the mass and lasts one step: 120 / 4 / 60 = 0.5
    // m/s. An acceleration only takes the time: 60 / 60 = 1 m/s. A velocity change is taken as it
    // is.
    const Case cases[] = {
        {"impulse, light", 2.0f, ForceMode::Impulse, Vec3(6, 0, 0), Vec3(3, 0, 0), false},
        {"impulse, heavy", 80.0f, ForceMode::Impulse, Vec3(0, 40, -20), Vec3(0, 0.5f, -0.25f), false},
        {"velocity change ignores mass", 80.0f, ForceMode::VelocityChange, Vec3(0, 0, 2), Vec3(0, 0, 2),
         false},
        {"force over one step", 4.0f, ForceMode::Force, Vec3(120, 0, 0), Vec3(30 * dt, 0, 0), true},
        {"acceleration ignores mass", 4.0f, ForceMode::Acceleration, Vec3(0, 60, 0), Vec3(0, 60 * dt, 0),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* object = Object(c.name, Vec3(0, 10, 0));
        object->AddComponent<SphereCollider>();
        auto* body = object->AddComponent<Rigidbody>();
        body->SetMass(c.mass);
        body->SetUseGravity(false);
        body->AddForce(c.push, c.mode);
        // Impulses show in the velocity at once, but forces are gathered and only act when the
        // world steps, so those cases need a frame before the velocity is read.
        if (c.needsFrame) {
            Frames(1);
        }
        const Vec3 v = body->Velocity();
        EXPECT_NEAR(v.x, c.velocity.x, 1e-4f);
        EXPECT_NEAR(v.y, c.velocity.y, 1e-4f);
        EXPECT_NEAR(v.z, c.velocity.z, 1e-4f);
        // This frame has no new push. A force that lasted into it would add another 0.5 m/s and
        // carry the body some 0.008 m too far, well outside the tolerance, so the check also shows
        // that a force is spent after its step.
        const Vec3 before = object->GetTransform().Position();
        Frames(1);
        const Vec3 moved = object->GetTransform().Position() - before;
        EXPECT_NEAR(glm::length(moved - v * dt), 0.0f, 1e-4f) << "the velocity carries the body";
        // The next case puts its sphere at the same starting point, so this one is removed and a
        // frame run first; two overlapping spheres would push each other and spoil the velocities.
        GetScene().Destroy(object);
        Frames(1);
    }

    // Off the centre of mass an impulse spins the body: +x pushed above the centre turns it about -z.
    GameObject* object = Object("Spun", Vec3(0, 10, 0));
    object->AddComponent<SphereCollider>();
    auto* body = object->AddComponent<Rigidbody>();
    body->SetUseGravity(false);
    // The push acts 0.5 m above the centre, so its torque is (0, 0.5, 0) x (1, 0, 0) = (0, 0,
    // -0.5), a turn about -z. No mass is set here, so the 1 m/s expected below relies on the
    // default mass being 1.
    body->AddForceAtPosition(Vec3(1, 0, 0), Vec3(0, 10.5f, 0), ForceMode::Impulse);
    EXPECT_NEAR(body->Velocity().x, 1.0f, 1e-5f);
    EXPECT_LT(body->AngularVelocity().z, -0.1f);

    // Kinematic bodies ignore pushes.
    body->SetKinematic(true);
    body->AddForce(Vec3(0, 100, 0), ForceMode::Impulse);
    // The body was moving at 1 m/s before it turned kinematic, so an exact zero needs both that
    // velocity dropped and the new impulse ignored.
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));
}

TEST_F(DynamicsTest, KinematicBodiesFollowTheirTransformsAndPushDynamicOnes) {
    Ground();
    GameObject* pusher = Object("Pusher", Vec3(-3, 0.5f, 0));
    pusher->AddComponent<Rigidbody>()->SetKinematic(true);
    pusher->AddComponent<BoxCollider>();
    GameObject* ball = Object("Ball", Vec3(0, 0.5f, 0));
    ball->AddComponent<SphereCollider>();
    auto* ballBody = ball->AddComponent<Rigidbody>();
    Frames(30);

    // The box advances 0.05 m a frame, 3 m/s, from x = -3 to x = 1.5. Being kinematic, it moves
    // only because its transform is set before the frame runs.
    for (int frame = 1; frame <= 90; ++frame) {
        pusher->GetTransform().SetPosition(Vec3(-3.0f + 0.05f * frame, 0.5f, 0));
        Frames(1);
        if (frame % 30 == 0) {
            RaycastHit hit;
            // The ray starts at y = 5 above the box's new place and meets its top face at y = 1,
            // hence 4 m. A body left at an older place, or sinking under gravity, would change the
            // object hit or the distance.
            ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(-3.0f + 0.05f * frame, 5, 0), Vec3(0, -1, 0), hit));
            EXPECT_EQ(hit.gameObject, pusher) << "the body is where the transform put it";
            EXPECT_NEAR(hit.distance, 4.0f, 1e-4f) << "and gravity does not touch it";
        }
    }
    // The box ends with its leading face at x = 2, so a ball pushed ahead of it lies well beyond 1
    // m.
    EXPECT_GT(ball->GetTransform().Position().x, 1.0f) << "the moving box shoved the ball along";
    EXPECT_GT(ballBody->Velocity().x, 0.0f);
}

// A standing or running figure is one Bullet object while its limbs are
// kinematic, and still holds up what lands on it; let go, its limbs are
// bodies of their own again, and held still once more, one object again.
TEST_F(DynamicsTest, AFigureIsOneBulletObjectWhileItsLimbsAreKinematic) {
    Ground();
    std::vector<Collider*> colliders;
    GameObject* runner = Figure("Runner", Vec3(0), colliders);
    Frames(1);
    // The two counts differ on purpose: objects counts the figure's limbs one by one, while
    // simulated counts what Bullet holds, where the ground, the trigger and the joined limbs make
    // three.
    EXPECT_EQ(physics->WorldCounts().objects, 8) << "the ground, the figure's trigger and six limbs";
    EXPECT_EQ(physics->WorldCounts().simulated, 3) << "the limbs are one object";

    // A ball dropped on the head comes to rest there, a little over 1.8 m up.
    SphereCollider* ball = Sphere("Ball", Vec3(0, 2.6f, 0), 0.1f);
    ball->GetGameObject().AddComponent<Rigidbody>();
    Frames(60);
    // The head's centre is at 1.0 + 0.3 + 0.37 = 1.67 m and its radius is 0.13, so its top is at
    // 1.8 and the ball's centre 0.1 above that. The root's capsule also ends at 1.8 but is a
    // trigger and holds nothing up; the support comes from the joined limbs.
    EXPECT_NEAR(ball->GetTransform().Position().y, 1.8f + 0.1f, 0.03f);
    // Removed before the counts below, which would otherwise include the ball as one more object.
    GetScene().Destroy(&ball->GetGameObject());

    std::vector<Rigidbody*> limbs = runner->GetComponentsInChildren<Rigidbody>();
    ASSERT_EQ(limbs.size(), 6u);
    for (Rigidbody* limb : limbs) {
        limb->SetKinematic(false);
    }
    Frames(1);
    // Let go, the six limbs are simulated one by one beside the ground and the trigger. The head
    // adds none, as it has no Rigidbody and rides on the spine's body.
    EXPECT_EQ(physics->WorldCounts().simulated, 8);
    for (Rigidbody* limb : limbs) {
        limb->SetKinematic(true);
    }
    Frames(1);
    EXPECT_EQ(physics->WorldCounts().simulated, 3);
}

// A ball thrown at a kinematic wall meets it as it meets a fixed wall, and
// a figure running into a ball shoves it along as a lone kinematic body would.
TEST(KinematicWallTest, StopsABallAsAFixedWallDoes) {
    // At 28 m/s the ball covers 0.47 m in a frame, more than the wall's thickness of 0.3 m, so
    // testing for contact only at the end of a step could let it pass through.
    for (const float speed : {6.0f, 18.0f, 28.0f}) {
        SCOPED_TRACE(speed);
        Vec3 ends[2];
        for (const bool kinematic : {false, true}) {
            // A new engine for each run leaves the wall's Rigidbody as the only difference between
            // the two. Without a body the collider stands fixed.
            Engine engine;
            engine.AddSystem(std::make_unique<PhysicsSystem>());
            Scene& scene = engine.ActiveScene();
            GameObject* wall = scene.CreateObject("Wall");
            wall->GetTransform().SetPosition(Vec3(0, 1, 0));
            wall->AddComponent<BoxCollider>()->SetSize(Vec3(0.3f, 2.0f, 4.0f));
            if (kinematic) {
                wall->AddComponent<Rigidbody>()->SetKinematic(true);
            }
            GameObject* ball = scene.CreateObject("Ball");
            ball->GetTransform().SetPosition(Vec3(-12.0f, 1.0f, 0.3f));
            ball->AddComponent<SphereCollider>()->SetRadius(0.2f);
            auto* body = ball->AddComponent<Rigidbody>();
            body->SetUseGravity(false);
            body->SetVelocity(Vec3(speed, 0, 0));
            for (int frame = 0; frame < 60; ++frame) {
                engine.Frame(1.0 / 60.0);
            }
            ends[kinematic ? 1 : 0] = ball->GetTransform().Position();
        }
        EXPECT_LT(ends[0].x, 0.0f) << "it bounced off";
        // The first run is held to the near side of the wall and the second to the end of the
        // first, so together they also keep the kinematic wall from letting the ball through.
        EXPECT_NEAR(glm::distance(ends[0], ends[1]), 0.0f, 1e-3f);
    }
}

TEST_F(DynamicsTest, ARunningFigureShovesABallInItsWay) {
    Ground();
    std::vector<Collider*> colliders;
    GameObject* runner = Figure("Runner", Vec3(0, 0, -3), colliders);
    SphereCollider* ball = Sphere("Ball", Vec3(0, 1.0f, 0), 0.25f);
    auto* body = ball->GetGameObject().AddComponent<Rigidbody>();
    // The ball drops to y = 0.25 while the runner waits 3 m away. There the legs, which reach from
    // 0.05 to 0.95 m above the ground, run into it; the root's capsule is a trigger and cannot
    // push.
    Frames(30);
    for (int frame = 1; frame <= 90; ++frame) {
        // Only the root is moved. The limbs are its descendants, so their transforms follow, and
        // the ball is shoved by bodies whose own local positions never change. The root ends at z
        // = 1.5.
        runner->GetTransform().SetPosition(Vec3(0, 0, -3.0f + 0.05f * frame));
        Frames(1);
    }
    EXPECT_GT(ball->GetTransform().Position().z, 1.0f) << "carried ahead of the runner";
    EXPECT_GT(body->Velocity().z, 0.0f);
}

struct MotionCase {
    const char* name;
    bool limbOfAFigure;
};

// TEST_P needs the parameter interface beside the fixture; GetParam then tells the test which of
// the two arrangements to build.
class KinematicMotion : public PhysicsFixture, public ::testing::WithParamInterface<MotionCase> {};

// A runner shot down falls on the way it ran: a kinematic body has the
// velocity of its moves (as Bullet reckons it, whether Bullet holds the body
// itself or its figure) and keeps it when it is let go.
TEST_P(KinematicMotion, HasTheVelocityOfItsMovesAndKeepsItWhenLetGo) {
    GameObject* mover = Object("Mover", Vec3(0, 5, 0));
    // The test moves mover and measures moved. They are the same object when the body stands
    // alone; in the other case moved is a child that gets its motion through the parent's
    // transform.
    GameObject* moved = mover;
    mover->AddComponent<Rigidbody>()->SetKinematic(true);
    mover->AddComponent<CapsuleCollider>();
    if (GetParam().limbOfAFigure) {
        moved = Object("Limb", Vec3(0.5f, 5, 0), mover);
        moved->AddComponent<SphereCollider>()->SetRadius(0.2f);
        moved->AddComponent<Rigidbody>()->SetKinematic(true);
        Frames(1);
        ASSERT_EQ(physics->WorldCounts().simulated, 1) << "the two bodies are one figure";
    }
    auto* body = moved->GetComponent<Rigidbody>();
    // With gravity off, the body coasts in a straight line after it is let go, so any change in x
    // speed would come from the switch itself.
    body->SetUseGravity(false);
    Frames(1);
    for (int frame = 1; frame <= 30; ++frame) {
        mover->GetTransform().SetPosition(Vec3(0.05f * frame, 5, 0));
        Frames(1);
    }
    // A move of 0.05 m in 1/60 s is 3 m/s. Nothing has called SetVelocity; the value comes from
    // the change of pose alone.
    EXPECT_NEAR(body->Velocity().x, 3.0f, 1e-3f);
    EXPECT_NEAR(glm::length(body->AngularVelocity()), 0.0f, 1e-4f);

    body->SetKinematic(false);
    // Read before another frame runs, so the velocity has to survive the switch itself. The 30
    // frames that follow then carry the body 3 * 0.5 = 1.5 m.
    EXPECT_NEAR(body->Velocity().x, 3.0f, 1e-3f);
    const float x = moved->GetTransform().Position().x;
    Frames(30);
    EXPECT_NEAR(moved->GetTransform().Position().x, x + 1.5f, 0.01f) << "half a second on at 3 m/s";

    // Held still again, it has none.
    body->SetKinematic(true);
    Frames(3);
    EXPECT_EQ(body->Velocity(), Vec3(0.0f));
    EXPECT_EQ(body->AngularVelocity(), Vec3(0.0f));
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores, so they are written without spaces.
INSTANTIATE_TEST_SUITE_P(Bodies, KinematicMotion,
                         ::testing::Values(MotionCase{"Alone", false}, MotionCase{"LimbOfAFigure", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DynamicsTest, ATurningKinematicBodyHasItsAngularVelocity) {
    GameObject* spinner = Object("Spinner", Vec3(0, 5, 0));
    spinner->AddComponent<BoxCollider>();
    auto* body = spinner->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    Frames(1);
    for (int frame = 1; frame <= 20; ++frame) {
        // Two degrees a frame at 60 frames a second is 120 degrees a second, about 2.09 rad/s
        // round the up axis.
        spinner->GetTransform().SetRotation(AngleAxis(2.0f * frame, kUp));
        Frames(1);
    }
    EXPECT_NEAR(body->AngularVelocity().y, glm::radians(120.0f), 1e-3f);
}

TEST_F(DynamicsTest, ABodyWithAnOffsetColliderWritesItsObjectPoseBack) {
    Ground();
    GameObject* holder = Object("Holder", Vec3(5, 0, -3));
    holder->GetTransform().SetLocalRotation(QuatFromEuler(Vec3(0, 30, 0)));
    GameObject* crate = Object("Crate", Vec3(5, 3, -3), holder);
    crate->GetTransform().SetLocalRotation(QuatFromEuler(Vec3(0, 60, 0)));
    auto* box = crate->AddComponent<BoxCollider>();
    // The offset puts the box's centre 2 m in front of its object. Taking the object's position
    // straight from that centre would be wrong by that much, and by a further half metre in
    // height.
    box->SetCenter(Vec3(0, 0.5f, 2));
    crate->AddComponent<Rigidbody>();
    Frames(180);

    // The box rests on the ground, so its centre sits half a metre up and its
    // object (0.5 m below the centre) on the ground, turned 90 degrees in all.
    const Vec3 center = crate->GetTransform().TransformPoint(box->Center());
    EXPECT_NEAR(center.y, 0.5f, 0.02f);
    EXPECT_NEAR(crate->GetTransform().Position().y, 0.0f, 0.02f);
    // The parent's 30 degrees and the crate's own 60 turn forward from +z to +x, so the 2 m offset
    // shows in x and leaves z at -3. Writing the world rotation back as the local one would add
    // the parent's 30 degrees again.
    const Vec3 forward = crate->GetTransform().Forward();
    EXPECT_NEAR(forward.x, 1.0f, 0.01f);
    EXPECT_NEAR(center.x, 5.0f + 2.0f, 0.02f);
    EXPECT_NEAR(center.z, -3.0f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(GetScene(), center + Vec3(0, 5, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.gameObject, crate);
    EXPECT_NEAR(hit.distance, 4.5f, 0.02f) << "Bullet's body and the transform agree";
}

TEST_F(DynamicsTest, AddingASecondRigidbodyFailsAndSaysSo) {
    GameObject* object = Object("Contestant", Vec3(0, 3, 0));
    object->AddComponent<SphereCollider>();
    Rigidbody* first = Rigidbody::AddTo(*object);
    ASSERT_NE(first, nullptr);
    engine.GetLog().ClearCaptured();
    EXPECT_EQ(Rigidbody::AddTo(*object), nullptr);
    EXPECT_EQ(engine.GetLog().Captured().size(), 1u);
    EXPECT_NE(engine.GetLog().Captured().front().text.find("already has a Rigidbody"), std::string::npos);
    EXPECT_EQ(object->GetComponents<Rigidbody>().size(), 1u);

    // One added behind AddTo's back stays inert, and says so too.
    engine.GetLog().ClearCaptured();
    // AddComponent skips the check in AddTo, so the component does exist; it just has no say over
    // the object. Its gravity is turned off to tell the two apart: if it were in charge, the
    // object would stay at y = 3.
    auto* extra = object->AddComponent<Rigidbody>();
    extra->SetUseGravity(false);
    EXPECT_EQ(engine.GetLog().Captured().size(), 1u);
    Frames(30);
    EXPECT_LT(object->GetTransform().Position().y, 2.5f) << "the first body falls as it should";
}

TEST_F(DynamicsTest, BodiesAddedOrTurnedDynamicAtRunTimeFall) {
    SphereCollider* lone = Sphere("Lone", Vec3(0, 5, 0));
    GameObject* held = Object("Held", Vec3(3, 5, 0));
    held->AddComponent<SphereCollider>();
    auto* heldBody = held->AddComponent<Rigidbody>();
    heldBody->SetKinematic(true);
    Frames(30);
    // Exact, as neither should have been moved: one has a collider without a body and the other is
    // kinematic.
    EXPECT_EQ(lone->GetTransform().Position().y, 5.0f);
    EXPECT_EQ(held->GetTransform().Position().y, 5.0f);

    ASSERT_NE(Rigidbody::AddTo(lone->GetGameObject()), nullptr);
    held->GetTransform().SetPosition(Vec3(3, 6, 0));  // moved in the frame it turns dynamic
    heldBody->SetKinematic(false);
    Frames(30);
    // Half a second of falling is about 1.27 m, so lone ends near 3.73. Held starts from 6 and
    // ends near 4.73; had it fallen from its former height of 5, it would be below 4 and fail the
    // last check.
    EXPECT_LT(lone->GetTransform().Position().y, 4.0f);
    EXPECT_LT(held->GetTransform().Position().y, 5.0f);
    EXPECT_GT(held->GetTransform().Position().y, 4.0f) << "it fell from where its transform was";
}

TEST_F(DynamicsTest, MovingADynamicBodysTransformPutsTheBodyThere) {
    SphereCollider* ball = Sphere("Ball", Vec3(0, 5, 0));
    auto* body = ball->GetGameObject().AddComponent<Rigidbody>();
    Frames(30);
    const Vec3 velocity = body->Velocity();
    // Setting the transform moves the body but keeps its velocity, by now about -4.9 m/s, so the
    // next frame takes it some 0.08 m below y = 50. The ray then checks the physics world itself,
    // not just the transform.
    ball->GetTransform().SetPosition(Vec3(20, 50, 0));
    Frames(1);
    EXPECT_NEAR(ball->GetTransform().Position().x, 20.0f, 1e-4f);
    EXPECT_NEAR(ball->GetTransform().Position().y, 50.0f + velocity.y / 60.0f, 0.02f)
        << "it carries on from where it was put, at the speed it had";
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(20, 60, 0), Vec3(0, -1, 0), hit));
    EXPECT_EQ(hit.collider, ball);

    // Moving a parent does not carry a dynamic child: a rag-doll stays where
    // it fell when its figure's root moves on.
    GameObject* root = Object("Root", Vec3(0, 0, 10));
    SphereCollider* limb = Sphere("Limb", Vec3(0, 5, 10), 0.5f, root);
    limb->GetGameObject().AddComponent<Rigidbody>()->SetUseGravity(false);
    Frames(2);
    root->GetTransform().SetPosition(Vec3(30, 0, 10));
    Frames(1);
    EXPECT_NEAR(limb->GetTransform().Position().x, 0.0f, 1e-4f);
    // The limb keeps its world place, so its local position has to absorb the root's 30 m move.
    EXPECT_NEAR(limb->GetTransform().LocalPosition().x, -30.0f, 1e-4f);
}

TEST_F(DynamicsTest, FixedStepsFollowTheFrameTime) {
    struct Case {
        double frame;
        std::vector<int> steps;
    };
    // Time left over is carried to the next frame: at 1/120 s a step comes due on each second
    // frame, and at 1/40 s, one and a half steps, the counts alternate between 1 and 2. A whole
    // second would need 60 steps, so the cap decides there.
    const Case cases[] = {
        {1.0 / 60.0, {1, 1, 1, 1}},
        {1.0 / 30.0, {2, 2}},
        {1.0 / 120.0, {0, 1, 0, 1}},
        {1.0 / 40.0, {1, 2, 1, 2}},
        {1.0, {PhysicsSystem::kMaxSubSteps, PhysicsSystem::kMaxSubSteps}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frame);
        // A new engine starts with no time left over; a remainder from the previous case would
        // shift the pattern.
        Engine local;
        auto* system = local.AddSystem(std::make_unique<PhysicsSystem>());
        std::vector<int> steps;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            local.Frame(c.frame);
            steps.push_back(system->LastSubSteps());
        }
        EXPECT_EQ(steps, c.steps);
    }
    // Frames of exactly 1/60 s never drift into a skipped or doubled step.
    Engine local;
    auto* system = local.AddSystem(std::make_unique<PhysicsSystem>());
    int total = 0;
    for (int i = 0; i < 3600; ++i) {
        // 1/60 has no exact binary form, so tiny errors could add up over this simulated minute
        // until a frame got no step or two.
        local.Frame(1.0 / 60.0);
        total += system->LastSubSteps();
        ASSERT_EQ(system->LastSubSteps(), 1) << "frame " << i;
    }
    EXPECT_EQ(total, 3600);
}

// A small pile, a rag-doll-like chain knocked over and a few impulses, all
// driven by the engine's random source.
std::vector<std::pair<Vec3, Quat>> Simulate(std::uint64_t seed) {
    // The seed is the only input. Draws are made in a fixed order of statements, and the poses are
    // copied out in creation order before the engine is destroyed, so two results can be compared
    // index by index.
    Engine engine(seed);
    engine.AddSystem(std::make_unique<PhysicsSystem>());
    Scene& scene = engine.ActiveScene();
    GameObject* ground = scene.CreateObject("Ground");
    ground->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->SetSize(Vec3(40, 1, 40));
    std::vector<GameObject*> movers;
    for (int i = 0; i < 24; ++i) {
        GameObject* object = scene.CreateObject("Piece" + std::to_string(i));
        // One draw a statement: argument order is up to the compiler.
        const float x = engine.GetRandom().Range(-1.5f, 1.5f);
        const float z = engine.GetRandom().Range(-1.5f, 1.5f);
        const float turn = engine.GetRandom().Range(0.0f, 90.0f);
        // The pieces start 0.6 m apart in height, from 1 m up to 14.8 m for the last, so they land
        // one after another and pile up. The last one's final height thus shows whether the pile
        // fell.
        object->GetTransform().SetPosition(Vec3(x, 1.0f + 0.6f * static_cast<float>(i), z));
        object->GetTransform().SetLocalRotation(QuatFromEuler(Vec3(0, turn, 0)));
        if (i % 3 == 0) {
            object->AddComponent<BoxCollider>()->SetSize(Vec3(0.6f, 0.4f, 0.8f));
        } else if (i % 3 == 1) {
            object->AddComponent<CapsuleCollider>()->SetRadius(0.2f);
        } else {
            object->AddComponent<SphereCollider>()->SetRadius(0.3f);
        }
        auto* body = object->AddComponent<Rigidbody>();
        body->SetMass(engine.GetRandom().Range(1.0f, 5.0f));
        movers.push_back(object);
    }
    for (int frame = 0; frame < 240; ++frame) {
        // After one second each piece gets a push, so the later part of the run also depends on
        // the random source and on collisions in a disturbed pile.
        if (frame == 60) {
            for (GameObject* object : movers) {
                const float x = engine.GetRandom().Range(-3.0f, 3.0f);
                const float z = engine.GetRandom().Range(-3.0f, 3.0f);
                object->GetComponent<Rigidbody>()->AddForce(Vec3(x, 2.0f, z), ForceMode::Impulse);
            }
        }
        engine.Frame(1.0 / 60.0);
    }
    std::vector<std::pair<Vec3, Quat>> poses;
    for (GameObject* object : movers) {
        poses.emplace_back(object->GetTransform().Position(), object->GetTransform().Rotation());
    }
    return poses;
}

TEST(DeterminismTest, TheSameStepsGiveTheSamePosesInAnotherEngine) {
    const auto first = Simulate(7);
    const auto second = Simulate(7);
    ASSERT_EQ(first.size(), second.size());
    for (size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        // Exactly: not near.
        EXPECT_EQ(first[i].first, second[i].first);
        EXPECT_EQ(first[i].second, second[i].second);
    }
    // The pile really moved (the comparison is not between two empty worlds).
    EXPECT_LT(first.back().first.y, 5.0f);
    // Another seed must change the outcome; otherwise equal poses above could merely mean that the
    // seed is ignored.
    const auto other = Simulate(8);
    EXPECT_NE(first.front().first, other.front().first);
}

TEST_F(DynamicsTest, ASceneChangeLeavesOnlyTheNewScenesObjects) {
    auto builder = [](int pieces) {
        // The count is captured by value because the scene is built later, after builder has
        // returned and its parameter is gone.
        return [pieces](Scene& scene) {
            for (int i = 0; i < pieces; ++i) {
                GameObject* object = scene.CreateObject("Piece");
                object->GetTransform().SetPosition(Vec3(2.0f * i, 1, 0));
                object->AddComponent<SphereCollider>();
                object->AddComponent<Rigidbody>();
            }
        };
    };
    engine.Scenes().RegisterScene(0, "Three", builder(3));
    engine.Scenes().RegisterScene(1, "Five", builder(5));
    engine.Scenes().LoadSceneNow(0);
    Frames(2);
    EXPECT_EQ(physics->WorldCounts().objects, 3);
    engine.Scenes().LoadScene(1);
    Frames(2);
    // Five, not eight: the bodies of the first scene have left the world.
    EXPECT_EQ(physics->WorldCounts().objects, 5);
    RaycastHit hit;
    // The fifth piece stands at x = 2 * 4 = 8, while the first scene reached only x = 4, so a hit
    // here must come from the new scene.
    EXPECT_TRUE(Physics::Raycast(engine, Vec3(8, 10, 0), Vec3(0, -1, 0), hit));
}

TEST(LateSystemTest, ComponentsThatWokeBeforeTheSystemJoinItsWorld) {
    Engine engine;
    GameObject* object = engine.ActiveScene().CreateObject("Early");
    object->GetTransform().SetPosition(Vec3(0, 5, 0));
    object->AddComponent<SphereCollider>();
    object->AddComponent<Rigidbody>();
    // The system is added last on purpose: it has to find the collider and body that already exist
    // and count them as one object. Half a second of falling then takes it from 5 to about 3.7 m.
    auto* physics = engine.AddSystem(std::make_unique<PhysicsSystem>());
    for (int i = 0; i < 30; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    EXPECT_EQ(physics->WorldCounts().objects, 1);
    EXPECT_LT(object->GetTransform().Position().y, 4.0f);
}

}  // namespace
}  // namespace platform::testing
