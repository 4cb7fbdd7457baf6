/*
 * Builds bodies linked by CharacterJoints, switches them between kinematic and dynamic, and checks
 * that joints hold, let go and leave the world when they should. BuildChain makes the columns of
 * bones used by most tests, and Gap measures whether two neighbours are still attached; one figure
 * comes from JSON instead, through the object builder. Changes to bodies and joints are followed
 * by frames before the world's counts are read. A joint counts as a constraint only while at least
 * one of its bodies is dynamic.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/RegisterPhysicsComponents.h"

namespace platform::testing {
namespace {

class RagdollTest : public PhysicsFixture {
protected:
    // Both the height of a capsule and the distance from one bone's origin to the next, so each
    // bone ends where the one above is jointed.
    static constexpr float kBone = 0.5f;

    // A column of bones, each the child of the one below, each a capsule
    // standing on its own origin and jointed to the bone below at that origin.
    struct Chain {
        std::vector<GameObject*> bones;
        std::vector<Rigidbody*> bodies;
        std::vector<SphereCollider*> tips;
        std::vector<CapsuleCollider*> colliders;
        // One shorter than the other lists unless the first bone is held to the world: joints[i]
        // then belongs to bones[i + 1], otherwise to bones[i].
        std::vector<CharacterJoint*> joints;
    };

    Chain BuildChain(int count, const Vec3& base, bool kinematic, bool holdFirstToWorld = false) {
        Chain chain;
        GameObject* parent = nullptr;
        for (int i = 0; i < count; ++i) {
            GameObject* bone = Object("Bone" + std::to_string(i), base + Vec3(0, kBone * i, 0), parent);
            auto* capsule = bone->AddComponent<CapsuleCollider>();
            capsule->SetRadius(0.1f);
            capsule->SetHeight(kBone);
            // Raises the capsule by half its height so that its lower end is at the bone's origin,
            // the point the joint turns about.
            capsule->SetCenter(Vec3(0, kBone * 0.5f, 0));
            auto* body = bone->AddComponent<Rigidbody>();
            body->SetMass(5.0f);
            body->SetKinematic(kinematic);
            if (i > 0 || holdFirstToWorld) {
                auto* joint = bone->AddComponent<CharacterJoint>();
                // The first axis runs along the bone and the swing axis across it.
                joint->axis = Vec3(0, 1, 0);
                joint->swingAxis = Vec3(1, 0, 0);
                // The current body is added to the list only at the end of the pass, so back() is
                // still the bone below. The first bone, when held, gets a null body, which ties it
                // to the world.
                joint->SetConnectedBody(i > 0 ? chain.bodies.back() : nullptr);
                chain.joints.push_back(joint);
            }
            chain.bones.push_back(bone);
            chain.bodies.push_back(body);
            chain.colliders.push_back(capsule);
            parent = bone;
        }
        return chain;
    }

    // Measures from bone i to the one above it, so i + 1 must be a valid index. Both points are
    // fixed in the lower bone while the joint holds, so the result stays at kBone however the
    // chain bends.
    static float Gap(const Chain& chain, size_t i) {
        return glm::length(chain.bones[i + 1]->GetTransform().Position() -
                           chain.bones[i]->GetTransform().Position());
    }
};

TEST_F(RagdollTest, AKinematicRagdollStandsStillThenFallsTogetherWhenTurnedDynamic) {
    Ground();
    Chain chain = BuildChain(5, Vec3(0, 1, 0), true);
    std::vector<Vec3> start;
    for (GameObject* bone : chain.bones) {
        start.push_back(bone->GetTransform().Position());
    }
    Frames(30);
    for (size_t i = 0; i < chain.bones.size(); ++i) {
        EXPECT_EQ(chain.bones[i]->GetTransform().Position(), start[i]);
    }
    EXPECT_EQ(physics->WorldCounts().constraints, 0) << "joints between kinematic bodies cost nothing";

    for (Rigidbody* body : chain.bodies) {
        body->SetKinematic(false);
    }
    // Only the lowest bone is pushed. A perfectly straight column might otherwise stay balanced,
    // and the others come down through their joints.
    chain.bodies.front()->AddForce(Vec3(2, 0, 0), ForceMode::VelocityChange);  // tip it over
    Frames(1);
    // Five bones have four joints between them. They were there all along but enter the solver
    // only now that their bodies are dynamic.
    EXPECT_EQ(physics->WorldCounts().constraints, 4);
    Frames(150);
    for (size_t i = 0; i < chain.bones.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_LT(chain.bones[i]->GetTransform().Position().y, start[i].y - 0.3f) << "every bone came down";
        EXPECT_GT(chain.bones[i]->GetTransform().Position().y, -0.05f) << "onto the ground, not through it";
    }
    for (size_t i = 0; i + 1 < chain.bones.size(); ++i) {
        EXPECT_NEAR(Gap(chain, i), kBone, 0.05f) << "joint " << i << " held";
    }
}

TEST_F(RagdollTest, AKinematicBodyCarriesTheDynamicLimbJointedToIt) {
    Chain chain = BuildChain(3, Vec3(0, 2, 0), true);
    // Only the top bone is let go, so the lower joint still links two kinematic bodies and is left
    // out of the count.
    chain.bodies.back()->SetKinematic(false);
    chain.bodies.back()->AddForce(Vec3(1, 0, 0), ForceMode::VelocityChange);
    Frames(60);
    EXPECT_EQ(physics->WorldCounts().constraints, 1) << "only the joint with a dynamic side is solved";
    EXPECT_NEAR(Gap(chain, 1), kBone, 0.05f) << "the loose limb hangs on";
    // Exact, because a kinematic body must not give way to the weight hanging on it.
    EXPECT_EQ(chain.bones[1]->GetTransform().Position(), Vec3(0, 2.5f, 0));

    // The carrier walks off; the limb comes along.
    for (int frame = 1; frame <= 60; ++frame) {
        // Moving the lowest bone carries the middle one as its child, 60 * 0.05 = 3 m. The top
        // bone is also a descendant, but it is dynamic and follows only because its joint pulls
        // it.
        chain.bones[0]->GetTransform().SetPosition(Vec3(0.05f * frame, 2, 0));
        Frames(1);
    }
    EXPECT_NEAR(chain.bones[1]->GetTransform().Position().x, 3.0f, 1e-4f);
    EXPECT_NEAR(Gap(chain, 1), kBone, 0.05f);
}

TEST_F(RagdollTest, AJointWithoutAConnectedBodyHoldsItsBodyToTheWorld) {
    // Far from the origin, so a joint pinned to the world origin by mistake would show.
    GameObject* weight = Object("Weight", Vec3(10, 5, 0));
    weight->AddComponent<SphereCollider>()->SetRadius(0.2f);
    auto* body = weight->AddComponent<Rigidbody>();
    auto* joint = weight->AddComponent<CharacterJoint>();
    // The anchor is 1 m above the weight's centre, so the pivot is at (10, 6, 0) and the weight
    // hangs from it as a pendulum of length 1.
    joint->anchor = Vec3(0, 1, 0);
    joint->swing1Limit = 80.0f;
    joint->swing2Limit = 80.0f;
    // Called once the anchor and limits are set, so that the joint is made with these values.
    joint->Rebuild();
    // At 2 m/s the weight can rise 4 / (2 * 9.81) = 0.2 m, a swing of about 37 degrees. That is
    // well inside the limits of 80, so they do not disturb the motion, and it reaches about 0.6 m
    // sideways.
    body->SetVelocity(Vec3(0, 0, 2));
    const Vec3 pivot(10, 6, 0);
    float farthest = 0.0f;
    for (int frame = 0; frame < 120; ++frame) {
        Frames(1);
        const float reach = glm::length(weight->GetTransform().Position() - pivot);
        EXPECT_NEAR(reach, 1.0f, 0.05f) << "frame " << frame;
        farthest = std::max(farthest, std::abs(weight->GetTransform().Position().z - pivot.z));
    }
    EXPECT_GT(farthest, 0.3f) << "it swung";
    EXPECT_TRUE(joint->IsHolding());
}

TEST_F(RagdollTest, ALimbLetGoFliesOffWhileTheRestHolds) {
    Ground();
    Chain chain = BuildChain(4, Vec3(0, 0.1f, 0), false);
    Frames(60);
    GetScene().Destroy(chain.joints.back());
    // The joint has to be gone before the push, or the impulse would drag the rest of the chain
    // along.
    Frames(1);
    GameObject* head = chain.bones.back();
    // With a mass of 5 the impulse gives 6 m/s upwards and 4 m/s sideways, enough to pass 1 m
    // within the 20 frames.
    chain.bodies.back()->AddForce(Vec3(0, 30, 20), ForceMode::Impulse);
    Frames(20);
    EXPECT_GT(glm::length(head->GetTransform().Position() - chain.bones[2]->GetTransform().Position()), 1.0f);
    // Stops one gap early: the last one belongs to the joint that was destroyed.
    for (size_t i = 0; i + 2 < chain.bones.size(); ++i) {
        EXPECT_NEAR(Gap(chain, i), kBone, 0.05f) << "joint " << i << " still holds";
    }
}

TEST_F(RagdollTest, AResizedLimbStaysOnItsJoint) {
    Ground();
    Chain chain = BuildChain(3, Vec3(0, 1, 0), true);
    Frames(2);
    // The head hitbox grows threefold and moves back, the way a shot-assist might make it.
    CapsuleCollider* head = chain.colliders.back();
    head->SetRadius(0.3f);
    head->SetCenter(Vec3(0, kBone * 0.5f, -0.1f));
    RaycastHit hit;
    // No frame has run since the resize, so the query must see the new shape at once. The ray runs
    // through the capsule's new centre at y = 2.25 and z = -0.1 and meets it 0.3 m early, at 5 -
    // 0.3 = 4.7 m.
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(-5, 2.25f, -0.1f), Vec3(1, 0, 0), hit));
    EXPECT_EQ(hit.collider, head);
    EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);

    for (Rigidbody* body : chain.bodies) {
        body->SetKinematic(false);
    }
    chain.bodies.front()->AddForce(Vec3(0, 0, 1), ForceMode::VelocityChange);
    Frames(120);
    // The collider's centre moved 0.1 m back but the bone's origin did not. An anchor tied to the
    // shape would have shifted the pivot along with it.
    EXPECT_NEAR(Gap(chain, 1), kBone, 0.05f) << "the head's joint kept its anchor after the rebuild";
}

// A contestant as the game's data describes one: a root trigger, kinematic
// limbs without gravity, a head collider riding on the spine's body.
constexpr const char* kFigureScene = R"({"format": 1, "objects": [
  {"name": "Ground", "transform": {"position": [0, -0.5, 0]},
   "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}}]},
  {"name": "Figure", "tag": "NPC",
   "components": [{"type": "CapsuleCollider",
                   "fields": {"isTrigger": true, "radius": 0.35, "height": 1.8, "center": [0, 0.9, 0]}}],
   "children": [
    {"name": "Hips", "transform": {"position": [0, 1.0, 0]},
     "components": [{"type": "Rigidbody", "fields": {"mass": 15, "isKinematic": true, "useGravity": false}},
                    {"type": "BoxCollider", "fields": {"size": [0.34, 0.22, 0.2]}}],
     "children": [
      {"name": "Spine", "transform": {"position": [0, 0.3, 0]},
       "components": [{"type": "Rigidbody", "fields": {"mass": 12, "isKinematic": true, "useGravity": false}},
                      {"type": "BoxCollider", "fields": {"size": [0.36, 0.4, 0.22]}},
                      {"type": "CharacterJoint", "fields": {"connectedBody": "Figure/Hips", "anchor": [0, -0.2, 0],
                                                            "axis": [1, 0, 0], "twistLimit": 20,
                                                            "swing1Limit": 30, "swing2Limit": 30}}],
       "children": [
        {"name": "Head", "transform": {"position": [0, 0.37, 0]},
         "components": [{"type": "SphereCollider", "fields": {"radius": 0.13}}]}]},
      {"name": "LeftUpLeg", "transform": {"position": [-0.1, -0.05, 0]},
       "components": [{"type": "Rigidbody", "fields": {"mass": 8, "isKinematic": true, "useGravity": false}},
                      {"type": "CapsuleCollider", "fields": {"radius": 0.08, "height": 0.9, "center": [0, -0.45, 0]}},
                      {"type": "CharacterJoint", "fields": {"connectedBody": "Figure/Hips", "axis": [0, -1, 0],
                                                            "swing1Limit": 60, "swing2Limit": 30}}]},
      {"name": "RightUpLeg", "transform": {"position": [0.1, -0.05, 0]},
       "components": [{"type": "Rigidbody", "fields": {"mass": 8, "isKinematic": true, "useGravity": false}},
                      {"type": "CapsuleCollider", "fields": {"radius": 0.08, "height": 0.9, "center": [0, -0.45, 0]}},
                      {"type": "CharacterJoint", "fields": {"connectedBody": "Figure/Hips", "axis": [0, -1, 0],
                                                            "swing1Limit": 60, "swing2Limit": 30}}]}]}]}]})";

TEST_F(RagdollTest, AFigureBuiltFromDataStandsThenFallsAndLosesItsHead) {
    // Must come before LoadScene, which has to turn the type names in the text into components.
    RegisterPhysicsComponents();
    // The scene refers to no asset, so the folder does not have to exist.
    const Resources resources("/nonexistent-assets");
    ObjectBuilder(GetScene(), resources).LoadScene(nlohmann::json::parse(kFigureScene), "figure.json");
    Frames(5);
    EXPECT_EQ(physics->WorldCounts().objects, 6) << "ground, the figure's trigger, four bodies";
    // The data describes three joints, but they all link kinematic bodies so far.
    EXPECT_EQ(physics->WorldCounts().constraints, 0);

    RaycastHit hit;
    // The head's centre is at 1.0 + 0.3 + 0.37 = 1.67 m. At that height the root's trigger capsule
    // is wider than the head and lies in front of it, so the hit also shows that this ray passes
    // through triggers.
    ASSERT_TRUE(Physics::Raycast(GetScene(), Vec3(0, 1.67f, -5), Vec3(0, 0, 1), hit));
    EXPECT_EQ(hit.gameObject->Name(), "Head");
    // The head has a collider but no Rigidbody, so the hit names two objects: the one with the
    // collider and the one whose body carries it.
    EXPECT_EQ(hit.bodyObject->Name(), "Spine");
    EXPECT_NEAR(hit.distance, 5.0f - 0.13f, 1e-3f);

    GameObject* hips = GetScene().Find("Hips");
    GameObject* spine = GetScene().Find("Spine");
    const float spineToHips = glm::length(spine->GetTransform().Position() - hips->GetTransform().Position());
    for (Rigidbody* body : GetScene().FindObjectsOfType<Rigidbody>()) {
        body->SetKinematic(false);
        body->SetUseGravity(true);
    }
    // The head belongs to the spine's body, so the shot is given to the spine but at the point hit
    // on the head, which makes it spin as well as move.
    spine->GetComponent<Rigidbody>()->AddForceAtPosition(Vec3(0, 0, 40), hit.point,
                                                         ForceMode::Impulse);  // the shot
    Frames(120);
    EXPECT_EQ(physics->WorldCounts().constraints, 3);
    EXPECT_LT(hips->GetTransform().Position().y, 0.6f) << "the rag-doll lies on the ground";
    EXPECT_NEAR(glm::length(spine->GetTransform().Position() - hips->GetTransform().Position()), spineToHips,
                0.05f);

    GameObject* head = GetScene().Find("Head");
    // Giving the head a body of its own takes its collider off the spine, and no joint holds it
    // there. This is why the count below goes from six to seven.
    Rigidbody* headBody = Rigidbody::AddTo(*head);
    ASSERT_NE(headBody, nullptr);
    EXPECT_EQ(Rigidbody::AddTo(*head), nullptr) << "a second shot finds the head already loose";
    headBody->AddForce(Vec3(0, 4, 2), ForceMode::Impulse);
    Frames(15);
    EXPECT_EQ(physics->WorldCounts().objects, 7);
    EXPECT_GT(glm::length(head->GetTransform().Position() - spine->GetTransform().Position()), 1.0f);
}

// The kinds of part the test can destroy. Root stands for the lowest bone alone, whose destruction
// takes the children with it.
enum class Piece { Joints, Colliders, Bodies, Objects, Root };

struct DestructionOrder {
    const char* name;
    std::vector<std::vector<Piece>> frames;  // what goes in each frame, in call order
};

TEST_F(RagdollTest, DestroyingPartsInAnyOrderLeavesNothingBehind) {
    const DestructionOrder orders[] = {
        {"joints, colliders, bodies in one frame", {{Piece::Joints, Piece::Colliders, Piece::Bodies}}},
        {"bodies, colliders, joints in one frame", {{Piece::Bodies, Piece::Colliders, Piece::Joints}}},
        {"colliders, then bodies, then joints", {{Piece::Colliders}, {Piece::Bodies}, {Piece::Joints}}},
        {"bodies, then joints, then colliders", {{Piece::Bodies}, {Piece::Joints}, {Piece::Colliders}}},
        {"every object", {{Piece::Objects}}},
        {"the root takes the rest", {{Piece::Root}}},
        {"joints, then the root", {{Piece::Joints}, {Piece::Root}}},
    };
    for (const DestructionOrder& order : orders) {
        SCOPED_TRACE(order.name);
        // The old ground goes before a new one is made, so that each round ends with exactly one
        // object to count.
        GetScene().Destroy(GetScene().Find("Ground"));
        Frames(1);
        Ground();
        Chain chain = BuildChain(5, Vec3(0, 3, 0), false, true);
        // Taken before anything is destroyed, since the chain's raw pointers cannot tell which
        // bones are left. Orders that remove only components leave bare objects behind, and the
        // clean-up at the end of the round reaches them through these.
        const std::vector<Ref<GameObject>> bones(chain.bones.begin(), chain.bones.end());
        Frames(20);
        // Five, not four, because the first bone is also jointed to the world.
        ASSERT_EQ(physics->WorldCounts().constraints, 5);
        bool bodiesGone = false;
        for (const auto& frame : order.frames) {
            for (Piece piece : frame) {
                for (size_t i = 0; i < chain.bones.size(); ++i) {
                    switch (piece) {
                        case Piece::Joints:
                            if (i < chain.joints.size()) {
                                GetScene().Destroy(chain.joints[i]);
                            }
                            break;
                        case Piece::Colliders:
                            GetScene().Destroy(chain.colliders[i]);
                            break;
                        case Piece::Bodies:
                            GetScene().Destroy(chain.bodies[i]);
                            bodiesGone = true;
                            break;
                        case Piece::Objects:
                            // Goes from the tip down, so a bone is destroyed before its parent and
                            // no pointer is used after a parent has taken it along.
                            GetScene().Destroy(chain.bones[chain.bones.size() - 1 - i]);
                            bodiesGone = true;
                            break;
                        case Piece::Root:
                            // The piece loop runs once for each bone, but the root must be
                            // destroyed only once.
                            if (i == 0) {
                                GetScene().Destroy(chain.bones[0]);
                            }
                            bodiesGone = true;
                            break;
                    }
                }
            }
            Frames(2);
            // The flag stays set for the rest of the round. While only joints or colliders have
            // gone, the count is not checked; once bodies go, no constraint may remain, even if
            // its joint component is still there.
            if (bodiesGone) {
                EXPECT_EQ(physics->WorldCounts().constraints, 0) << "no joint outlives its bodies";
            }
        }
        Frames(5);
        // Holds even where the bones are still in the scene, as an object without collider and
        // body has no place in the world.
        EXPECT_EQ(physics->WorldCounts().objects, 1) << "only the ground is left";
        EXPECT_EQ(physics->WorldCounts().constraints, 0);
        for (const Ref<GameObject>& bone : bones) {
            GetScene().Destroy(bone.Get());
        }
        Frames(1);
    }
}

TEST_F(RagdollTest, JointsThatCannotHoldSaySoAndHarmNothing) {
    GameObject* loose = Object("Loose", Vec3(0, 5, 0));
    loose->AddComponent<SphereCollider>();
    auto* bodiless = loose->AddComponent<CharacterJoint>();
    // Cleared after the joint is added, so the one warning counted has to come from the frames.
    engine.GetLog().ClearCaptured();
    Frames(3);
    EXPECT_EQ(engine.GetLog().Captured().size(), 1u) << "one warning, not one a frame";
    EXPECT_FALSE(bodiless->IsHolding());

    Chain chain = BuildChain(2, Vec3(5, 5, 0), false);
    Frames(1);
    ASSERT_TRUE(chain.joints.front()->IsHolding());
    GetScene().Destroy(chain.bones.front());  // takes the child bone too
    GameObject* orphan = Object("Orphan", Vec3(8, 5, 0));
    orphan->AddComponent<SphereCollider>();
    orphan->AddComponent<Rigidbody>();
    auto* dangling = orphan->AddComponent<CharacterJoint>();
    Chain other = BuildChain(1, Vec3(12, 5, 0), false);
    dangling->SetConnectedBody(other.bodies.front());
    Frames(1);
    ASSERT_TRUE(dangling->IsHolding());
    // Only the connected body goes; the orphan and its joint component stay. The joint must let go
    // by itself, and half a second of falling then takes the orphan from 5 m to about 3.7 m.
    GetScene().Destroy(other.bones.front());
    Frames(30);
    EXPECT_FALSE(dangling->IsHolding()) << "its connected body is gone";
    EXPECT_LT(orphan->GetTransform().Position().y, 4.5f) << "and it falls freely";
}

}  // namespace
}  // namespace platform::testing
