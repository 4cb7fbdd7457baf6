// The dead look and the stand-alone test figure.

#include <gtest/gtest.h>

#include "contestants/AdVideoNpcTakeDown.h"
#include "contestants/ContestantWorld.h"
#include "contestants/MortNpc.h"
#include "platform/animation/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/data/Assets.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/SkinnedMeshRenderer.h"
#include "support/TempDir.h"

namespace contestants_test {
namespace {

using platform::Vec3;
using Names = std::vector<std::string>;

// The two file fields hold the JSON text to write, not a path. firstBefore is the first mesh's
// slot list before the call; expected applies to both meshes afterwards.
struct MortCase {
    const char* name;
    const char* skinFile;      // null: no such material
    const char* clothingFile;  // null: no such material
    Names firstBefore;
    Names expected;
};

class DeadLook : public ::testing::TestWithParam<MortCase> {};

// Even slots become skin and odd slots clothing, and the second mesh takes over the first one's
// slot count: with three slots on the body, the single "shoes" slot turns into mortSkin,
// mortClothing, mortSkin.
TEST_P(DeadLook, BothMeshesTakeTheFirstMeshsSlotsInDeadMaterials) {
    const MortCase& c = GetParam();
    // Declared before the engine, so the directory is removed only after the engine that reads
    // from it has been destroyed.
    testing_support::TempDir assets;
    if (c.skinFile != nullptr) {
        assets.Write("materials/mortSkin.json", c.skinFile);
    }
    if (c.clothingFile != nullptr) {
        assets.Write("materials/mortClothing.json", c.clothingFile);
    }
    platform::Engine engine;
    engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
    engine.AddSystem(std::make_unique<platform::Assets>(assets.Path()));
    platform::Scene& scene = engine.ActiveScene();
    platform::GameObject* figure = scene.CreateObject("Figure");
    scene.BeginBatch();
    auto* mort = figure->AddComponent<game::MortNpc>();
    // Body is created before Shoes, which makes it the first mesh, the one whose slots decide the
    // result.
    auto* first = scene.CreateObject("Body", figure)->AddComponent<platform::SkinnedMeshRenderer>();
    auto* second = scene.CreateObject("Shoes", figure)->AddComponent<platform::SkinnedMeshRenderer>();
    first->materials = c.firstBefore;
    second->materials = {"shoes"};
    scene.EndBatch();
    // One frame lets the components start before the look is changed.
    engine.Frame(1.0 / 60);

    mort->MortifyNpc();
    EXPECT_EQ(first->Materials(), c.expected);
    EXPECT_EQ(second->Materials(), c.expected);
}

// An empty object is enough for a material to count as present, as TwoSlots shows, while BadSkin
// gives a colour of the wrong JSON type and loses slots 0 and 2 but keeps the clothing in slot 1.
// The last argument turns each case name into the test's suffix, so names must be unique and made
// of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    MortNpc, DeadLook,
    ::testing::Values(
        MortCase{"ThreeSlots", R"({"color": [0.6, 0.6, 0.5]})", R"({"color": [0.2, 0.2, 0.2]})",
                 Names{"skin", "tracksuit", "hair"}, Names{"mortSkin", "mortClothing", "mortSkin"}},
        MortCase{"TwoSlots", "{}", "{}", Names{"skin", "tracksuit"}, Names{"mortSkin", "mortClothing"}},
        // A missing or malformed material leaves its slots empty.
        MortCase{"NoClothing", "{}", nullptr, Names{"skin", "tracksuit"}, Names{"mortSkin", ""}},
        MortCase{"BadSkin", R"({"color": "grey"})", "{}", Names{"skin", "tracksuit", "hair"},
                 Names{"", "mortClothing", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

// A figure for the developer commands, built as a scene would: a rag-doll
// of two bodies, the head's among them.
struct TakeDownFigure {
    // The scene owns everything created here; the struct only keeps pointers, so it must not be
    // used after its world. The head hangs under the torso, at 1.0 + 0.7 = 1.7 above the root.
    explicit TakeDownFigure(ContestantWorld& world) {
        platform::Scene& scene = world.scene;
        root = scene.CreateObject("TestFigure");
        scene.BeginBatch();
        animator = root->AddComponent<platform::Animator>();
        figure = root->AddComponent<game::AdVideoNpcTakeDown>();
        platform::GameObject* torso = scene.CreateObject("Torso", root);
        torso->GetTransform().SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
        torso->AddComponent<platform::Rigidbody>()->mass = 20.0f;
        head = scene.CreateObject("Head", torso);
        head->GetTransform().SetLocalPosition(Vec3(0.0f, 0.7f, 0.0f));
        headBody = head->AddComponent<platform::Rigidbody>();
        // The tests rely on this mass: an impulse of 5 on it gives a speed of 2.5.
        headBody->mass = 2.0f;
        platform::GameObject* blood = scene.CreateObject("Blood", root);
        // The figure's references are wired up before the batch ends, while its setup is still
        // open.
        figure->head = head;
        figure->_animator = animator;
        figure->bloodParticle = blood->AddComponent<platform::ParticleEffect>();
        scene.EndBatch();
    }
    platform::GameObject* root = nullptr;
    platform::GameObject* head = nullptr;
    platform::Animator* animator = nullptr;
    platform::Rigidbody* headBody = nullptr;
    game::AdVideoNpcTakeDown* figure = nullptr;
};

TEST(AdVideoNpcTakeDown, KnockedDownAgainAndAgainWithTheHeadThrownUp) {
    ContestantWorld world;
    // Created first so that the Instance check means something: the figure made last must be the
    // one it refers to.
    TakeDownFigure older(world);
    TakeDownFigure subject(world);
    EXPECT_EQ(game::AdVideoNpcTakeDown::Instance.Get(), subject.figure);
    // The bodies are checked as kinematic and free of gravity only after this frame, once the
    // figure has started.
    world.Step();
    EXPECT_TRUE(subject.animator->Enabled());
    EXPECT_TRUE(subject.headBody->IsKinematic());
    EXPECT_FALSE(subject.headBody->UseGravity());

    subject.figure->Die();
    EXPECT_FALSE(subject.animator->Enabled());
    // The head is cut loose from the torso, so its flight no longer follows the parent's
    // transform.
    EXPECT_EQ(subject.head->GetTransform().Parent(), nullptr);
    EXPECT_FALSE(subject.headBody->IsKinematic());
    EXPECT_TRUE(subject.headBody->UseGravity());
    // Read before any further frame, so gravity has not yet changed the speed: impulse 5 over mass
    // 2 gives 2.5 upward.
    EXPECT_NEAR(subject.headBody->Velocity().y, 5.0f / 2.0f, 1e-3f);
    EXPECT_EQ(subject.figure->bloodParticle->PlayCount(), 1);

    // A second call adds its push to the current speed instead of setting it. With no frame
    // between the calls, 2.5 becomes 5.0.
    const float before = subject.headBody->Velocity().y;
    subject.figure->Die();
    EXPECT_NEAR(subject.headBody->Velocity().y, before + 2.5f, 1e-3f);
    EXPECT_EQ(subject.figure->bloodParticle->PlayCount(), 2);
    EXPECT_FALSE(subject.animator->Enabled());
    // The other figure is untouched.
    EXPECT_TRUE(older.animator->Enabled());
}

TEST(AdVideoNpcTakeDown, MistakeCountsAFailedContestantWithoutMoving) {
    ContestantWorld world;
    TakeDownFigure subject(world);
    world.Step();
    const Vec3 at = subject.head->GetTransform().Position();
    // Two calls on the same figure count twice; the manager does not merge them into one failure.
    subject.figure->MakeMistake();
    subject.figure->MakeMistake();
    EXPECT_EQ(world.manager->NumOfFailed(), 2);
    // Ten frames give a body wrongly released to gravity time to drift away from the stored
    // position.
    world.Step(10);
    EXPECT_NEAR(glm::distance(subject.head->GetTransform().Position(), at), 0.0f, 1e-5f);
}

}  // namespace
}  // namespace contestants_test
