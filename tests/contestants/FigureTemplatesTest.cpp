// The figures the maps place: they load, they are built as the rules need,
// and a shot at them finds what hit resolution looks for.

#include <gtest/gtest.h>

#include "contestants/ContestantWorld.h"
#include "contestants/OldMan.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace contestants_test {
namespace {

using platform::Vec3;

// The five frames after loading matter as much as the loading, since they let errors logged while
// the figures start and update show up too. The world captures its log from construction on, so an
// error during its own setup also fails this test; warnings do not.
TEST(FigureTemplates, EveryFigureLoadsWithoutComplaint) {
    ContestantWorld world;
    for (const char* path : {"templates/Contestant", "templates/Guard", "templates/TowerGuard",
                             "templates/KillerGuard", "templates/Boss"}) {
        // Adds the template's path to a failure message, which would otherwise not tell which pass
        // of the loop failed.
        SCOPED_TRACE(path);
        EXPECT_NE(world.AddFigure(path, Vec3(0.0f, 0.0f, 10.0f)), nullptr);
    }
    world.Step(5);
    for (const auto& line : world.engine.GetLog().Captured()) {
        EXPECT_NE(line.level, platform::LogLevel::Error) << line.text;
    }
}

TEST(FigureTemplates, ContestantIsARagDollThatStartsAnimated) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f));
    platform::GameObject& root = npc->GetGameObject();
    EXPECT_EQ(npc->navMeshAgent.Get(), root.GetComponent<platform::NavMeshAgent>());
    auto* trigger = root.GetComponent<platform::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    ASSERT_NE(npc->playerHead.Get(), nullptr);
    EXPECT_EQ(npc->playerHead->Name(), "mixamorig:Head");
    EXPECT_NE(npc->playerHead->GetComponent<platform::SphereCollider>(), nullptr);
    // The head has a collider but no body of its own, so a hit on it is attributed to a body
    // further up the figure.
    EXPECT_EQ(npc->playerHead->GetComponent<platform::Rigidbody>(), nullptr);
    EXPECT_TRUE(root.GetComponent<platform::Animator>()->Enabled());
    EXPECT_GE(npc->RigidbodyCount(), 6u);
    // One joint fewer than bodies fits a rag-doll in which each body but one hangs from another:
    // six bodies need five joints.
    EXPECT_EQ(npc->JointCount(), npc->RigidbodyCount() - 1);
    for (platform::Rigidbody* body : root.GetComponentsInChildren<platform::Rigidbody>()) {
        EXPECT_TRUE(body->IsKinematic()) << body->Name();
        EXPECT_FALSE(body->UseGravity()) << body->Name();
    }
    for (platform::Collider* collider : root.GetComponentsInChildren<platform::Collider>()) {
        EXPECT_EQ(collider->GetGameObject().Tag(), "NPC") << collider->Name();
    }
}

// The figures stand 6 apart in x, so each ray along +z meets just the one it is aimed at.
TEST(FigureTemplates, ShotsFindTheContestantsHeadAndTheGuardsBody) {
    ContestantWorld world;
    game::NpcController* npc = world.AddContestant(Vec3(0.0f, 0.0f, 10.0f));
    platform::GameObject* guard = world.AddFigure("templates/Guard", Vec3(6.0f, 0.0f, 10.0f));
    world.Step();

    // Taken from the posed figure rather than assumed, then moved back 20 along z so that the ray
    // starts well in front of the figure.
    const Vec3 head = npc->playerHead->GetTransform().Position();
    platform::RaycastHit hit;
    ASSERT_TRUE(
        platform::Physics::Raycast(world.scene, head - Vec3(0.0f, 0.0f, 20.0f), platform::kForward, hit));
    EXPECT_EQ(hit.gameObject->Name(), "mixamorig:Head");
    EXPECT_EQ(hit.gameObject->Tag(), "NPC");
    // gameObject names the part that was struck, while bodyObject leads to the owner: the
    // controller is found by climbing from there to the root.
    EXPECT_EQ(hit.bodyObject->GetComponentInParent<game::NpcController>(), npc);

    const Vec3 torso = guard->GetTransform().Position() + Vec3(0.0f, 1.0f, 0.0f);
    ASSERT_TRUE(
        platform::Physics::Raycast(world.scene, torso - Vec3(0.0f, 0.0f, 20.0f), platform::kForward, hit));
    // For a guard the body sits on the root itself, so no climb is needed and the tag is read
    // directly from it.
    EXPECT_EQ(hit.bodyObject, guard);
    EXPECT_EQ(hit.bodyObject->Tag(), "Guard");
}

TEST(FigureTemplates, BossCollidersAreTaggedForHitResolution) {
    ContestantWorld world;
    platform::GameObject* boss = world.AddFigure("templates/Boss", Vec3(0.0f, 0.0f, 10.0f));
    auto* oldMan = boss->GetComponent<game::OldMan>();
    ASSERT_NE(oldMan, nullptr);
    ASSERT_NE(oldMan->head.Get(), nullptr);
    // Unlike a contestant's head, the boss's head carries its own body.
    EXPECT_NE(oldMan->head->GetComponent<platform::Rigidbody>(), nullptr);
    for (platform::Collider* collider : boss->GetComponentsInChildren<platform::Collider>(true)) {
        // Trigger colliders are exempt from the tag; the solid ones must all carry it.
        if (!collider->IsTrigger()) {
            EXPECT_EQ(collider->GetGameObject().Tag(), "OldMan") << collider->Name();
        }
    }
}

}  // namespace
}  // namespace contestants_test
