#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <string>

#include "platform/animation/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/render/RenderList.h"
#include "platform/render/components/FigurePoses.h"
#include "platform/render/components/Light.h"
#include "platform/render/components/MeshRenderer.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/SkinnedMeshRenderer.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// A figure like the game's: a root with an animator and its poses (it runs
// in the "Run" state), a hip and a left-leg bone, and a body whose parts
// follow them (a bone-less part follows the root).
class RenderListTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.Write("materials/red.json", R"({"color": [1, 0, 0, 1]})");
        assets.Write("materials/broken.json", R"({"color": "red"})");
        assets.Write("models/Figure.json", R"({"format": 1, "parts": [
            {"bone": "Hips", "mesh": "box", "size": [0.3, 0.2, 0.2]},
            {"bone": "LeftUpLeg", "mesh": "capsule", "size": [0.15, 0.9, 0.15], "offset": [0, -0.45, 0], "slot": 1},
            {"mesh": "sphere", "size": [0.1, 0.1, 0.1], "offset": [0, 2, 0], "slot": 2}
        ]})");
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(LogLevel::Off);
        root = scene.CreateObject("Runner");
        root->GetTransform().SetPosition(Vec3(3.0f, 0.5f, -4.0f));
        animator = root->AddComponent<Animator>();
        poses = root->AddComponent<FigurePoses>();
        poses->byState = {{"Run", PoseKind::Running}};
        poses->gait.cadence = 1.4f;
        poses->gait.legSwing = 34.0f;
        hips = scene.CreateObject("Hips", root);
        hips->GetTransform().SetLocalPosition(Vec3(0.0f, 1.0f, 0.0f));
        leg = scene.CreateObject("LeftUpLeg", hips);
        leg->GetTransform().SetLocalPosition(Vec3(-0.1f, -0.05f, 0.0f));
        body = scene.CreateObject("Body", root)->AddComponent<SkinnedMeshRenderer>();
        body->model = "Figure";
        body->materials = {"red", "red", "red"};
        body->castShadow = true;
    }

    void Build() { list.Build(scene, resources); }
    const DrawItem& Part(int index) const { return list.Items().at(static_cast<std::size_t>(index)); }
    static Vec3 At(const DrawItem& item) { return Vec3(item.model[3]); }
    // Where the leg part is drawn in each of the next frames, less where its
    // bone holds it.
    std::vector<Vec3> LegMoves(int frames) {
        const Vec3 held = Vec3(leg->GetTransform().LocalToWorld() * Vec4(0.0f, -0.45f, 0.0f, 1.0f));
        std::vector<Vec3> moves;
        for (int frame = 0; frame < frames; ++frame) {
            engine.Frame(1.0 / 60.0);
            Build();
            moves.push_back(At(Part(1)) - held);
        }
        return moves;
    }

    testing_support::TempDir assets;
    Resources resources{assets.Path()};
    Engine engine;
    Scene& scene = engine.ActiveScene();
    RenderList list;
    GameObject* root = nullptr;
    GameObject* hips = nullptr;
    GameObject* leg = nullptr;
    Animator* animator = nullptr;
    FigurePoses* poses = nullptr;
    SkinnedMeshRenderer* body = nullptr;
};

TEST_F(RenderListTest, WithoutItsAnimatorAFigureIsDrawnExactlyWhereItsBonesAre) {
    animator->SetEnabled(false);
    // The rag-doll has thrown the leg about.
    leg->GetTransform().SetLocalRotation(AngleAxis(70.0f, kRight));
    leg->GetTransform().SetLocalPosition(Vec3(0.4f, 0.2f, 0.3f));
    Build();
    ASSERT_EQ(list.Items().size(), 3u);
    const Mat4 expected = leg->GetTransform().LocalToWorld() *
                          glm::translate(Mat4(1.0f), Vec3(0, -0.45f, 0)) *
                          glm::scale(Mat4(1.0f), Vec3(0.15f, 0.9f, 0.15f));
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            EXPECT_NEAR(Part(1).model[c][r], expected[c][r], 1e-5f);
        }
    }
    EXPECT_EQ(Part(1).mesh, PrimitiveMesh::Capsule);
    // The bone-less part rides on the root.
    EXPECT_NEAR(glm::distance(At(Part(2)), Vec3(3.0f, 2.5f, -4.0f)), 0.0f, 1e-5f);
}

TEST_F(RenderListTest, PosingMovesTheDrawnPartsNeverTheBones) {
    animator->SetBool("Run", true);
    const Mat4 legBefore = leg->GetTransform().LocalToWorld();
    std::vector<float> legZ;
    for (int frame = 0; frame < 40; ++frame) {
        engine.Frame(1.0 / 60.0);
        Build();
        legZ.push_back(At(Part(1)).z);
    }
    EXPECT_EQ(leg->GetTransform().LocalToWorld(), legBefore);
    // The leg swings both ways about where the bone holds it.
    const float restZ = Vec3(legBefore * Vec4(0.0f, -0.45f, 0.0f, 1.0f)).z;
    EXPECT_GT(*std::max_element(legZ.begin(), legZ.end()), restZ + 0.1f);
    EXPECT_LT(*std::min_element(legZ.begin(), legZ.end()), restZ - 0.1f);

    // Frozen on red: speed 0 holds the stride where it is.
    animator->SetSpeed(0.0f);
    engine.Frame(1.0 / 60.0);
    Build();
    const Vec3 held = At(Part(1));
    for (int frame = 0; frame < 5; ++frame) {
        engine.Frame(1.0 / 60.0);
        Build();
        EXPECT_EQ(At(Part(1)), held);
    }
}

TEST_F(RenderListTest, TheFiguresDataNamesThePoseForEachState) {
    // How the leg moves: kept still (standing, breathing aside), swung fore
    // and aft (running) or splayed out to the side (dancing).
    enum class Look { Still, Swings, Splays };
    struct Case {
        std::map<std::string, PoseKind> byState;
        const char* set;  // the bool set, "" for the default state
        Look look;
    };
    const Case cases[] = {
        {{{"Cheer", PoseKind::Dancing}}, "Cheer", Look::Splays},
        {{{"Cheer", PoseKind::Running}}, "Cheer", Look::Swings},
        {{{"Cheer", PoseKind::Running}, {"Idle", PoseKind::Dancing}}, "", Look::Splays},
        {{{"Cheer", PoseKind::Dancing}}, "Wave", Look::Still},  // a state without a pose stands
        {{}, "Cheer", Look::Still},
    };
    animator->states = {"Cheer", "Wave"};
    const auto expectLook = [&](Look look) {
        Vec3 widest(0.0f);
        for (const Vec3& move : LegMoves(60)) {
            widest = glm::max(widest, glm::abs(move));
        }
        switch (look) {
            case Look::Still:
                EXPECT_LT(glm::length(widest), 0.01f);
                break;
            case Look::Swings:
                EXPECT_GT(widest.z, 0.2f);
                EXPECT_LT(widest.x, 0.005f);
                break;
            case Look::Splays:
                EXPECT_GT(widest.x, 0.03f);
                break;
        }
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("state ") + (*c.set != 0 ? c.set : "Idle"));
        for (const std::string& state : animator->states) {
            animator->SetBool(state, state == c.set);
        }
        poses->byState = c.byState;
        expectLook(c.look);
    }
    // Without poses of its own a figure stands in every state.
    animator->SetBool("Cheer", true);
    poses->byState = {{"Cheer", PoseKind::Dancing}};
    scene.Destroy(poses);
    expectLook(Look::Still);
}

TEST_F(RenderListTest, ACelebrationTakesItsTriggerItsPoseAndItsSecondsFromTheData) {
    poses->celebrateOn = "Cheer";
    poses->celebrationPose = PoseKind::Dancing;
    for (const float seconds : {0.5f, 2.0f}) {
        SCOPED_TRACE(seconds);
        poses->celebrationSeconds = seconds;
        engine.Frame(1.0 / 60.0);
        Build();
        const Vec3 standing = At(Part(1));
        // Another trigger is not the celebration's.
        animator->SetTrigger("Wave");
        Build();
        EXPECT_LT(glm::distance(At(Part(1)), standing), 0.01f);
        animator->SetTrigger("Cheer");
        Build();
        // Looked at, not consumed: the game's view of its animator is unchanged.
        EXPECT_TRUE(animator->IsTriggerSet("Cheer"));
        // Dancing splays the leg out in every frame of the celebration.
        const int frames = static_cast<int>(std::lround(seconds * 60.0f));
        float least = 1.0f;
        for (int frame = 0; frame < frames - 3; ++frame) {
            engine.Frame(1.0 / 60.0);
            Build();
            least = std::min(least, glm::distance(At(Part(1)), standing));
        }
        EXPECT_GT(least, 0.03f);
        // Just after its seconds, it stands again.
        for (int frame = 0; frame < 6; ++frame) {
            engine.Frame(1.0 / 60.0);
        }
        Build();
        EXPECT_LT(glm::distance(At(Part(1)), standing), 0.01f);
    }
}

TEST_F(RenderListTest, MaterialsBySlotWithGreyForAnythingMissing) {
    body->materials = {"red", "nosuch", ""};
    auto* mesh = scene.CreateObject("Crate")->AddComponent<MeshRenderer>();
    mesh->mesh = "box";
    mesh->materials = {"broken"};
    auto* bare = scene.CreateObject("Bare")->AddComponent<MeshRenderer>();
    bare->mesh = "sphere";
    for (int i = 0; i < 3; ++i) {
        Build();
    }
    ASSERT_EQ(list.Items().size(), 5u);
    EXPECT_EQ(Part(0).color, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
    const Vec4 grey = Part(4).color;
    EXPECT_NEAR(grey.r, grey.b, 0.05f);
    EXPECT_EQ(Part(1).color, grey);  // unknown name
    EXPECT_EQ(Part(2).color, grey);  // empty name
    EXPECT_EQ(Part(3).color, grey);  // malformed file
    // Said once each, however many frames draw them.
    const auto& lines = engine.GetLog().Captured();
    const auto said = [&](const std::string& what) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const Log::Line& l) { return l.text.find(what) != std::string::npos; });
    };
    EXPECT_EQ(said("no material \"nosuch\""), 1);
    EXPECT_EQ(said("broken.json: /color"), 1);

    // The dead look: a new list of names is drawn at once.
    body->SetMaterials({"", "red", "red"});
    Build();
    EXPECT_EQ(Part(0).color, grey);
    EXPECT_EQ(Part(1).color, Vec4(1.0f, 0.0f, 0.0f, 1.0f));
}

TEST_F(RenderListTest, WhatIsHiddenOrDisabledIsLeftOut) {
    auto* crate = scene.CreateObject("Crate")->AddComponent<MeshRenderer>();
    crate->mesh = "box";
    Build();
    EXPECT_EQ(list.Items().size(), 4u);
    crate->SetEnabled(false);
    Build();
    EXPECT_EQ(list.Items().size(), 3u);
    root->SetActive(false);
    Build();
    EXPECT_TRUE(list.Items().empty());
    EXPECT_TRUE(list.Shadows().empty());
}

TEST_F(RenderListTest, CamerasComeInDepthOrderAndHiddenOnesNot) {
    const auto addCamera = [&](const char* name, int depth) {
        auto* camera = scene.CreateObject(name)->AddComponent<Camera>();
        camera->depth = depth;
        return camera;
    };
    Camera* overlay = addCamera("Overlay", 1);
    Camera* main = addCamera("Main", 0);
    Camera* second = addCamera("Second", 0);
    Camera* hidden = addCamera("Hidden", -1);
    hidden->GetGameObject().SetActive(false);
    Camera* off = addCamera("Off", -2);
    off->SetEnabled(false);
    Build();
    EXPECT_EQ(list.Cameras(), (std::vector<Camera*>{main, second, overlay}));
}

TEST_F(RenderListTest, ShadowsLieOnTheGroundUnderTheirCasters) {
    auto* tree = scene.CreateObject("Tree")->AddComponent<MeshRenderer>();
    tree->mesh = "cylinder";
    tree->size = Vec3(2.0f, 4.0f, 2.0f);
    tree->castShadow = true;
    tree->GetTransform().SetPosition(Vec3(-5.0f, 2.0f, 1.0f));
    Build();
    ASSERT_EQ(list.Shadows().size(), 2u);
    const BlobShadow& figure = list.Shadows()[0].shadow;
    // At the figure's feet: the root's height, not the hips'.
    EXPECT_NEAR(figure.centre.x, 3.0f, 1e-5f);
    EXPECT_NEAR(figure.centre.y, 0.5f, 0.03f);
    EXPECT_NEAR(figure.centre.z, -4.0f, 1e-5f);
    const BlobShadow& trunk = list.Shadows()[1].shadow;
    EXPECT_NEAR(trunk.centre.y, 2.0f, 0.03f);  // a root object stands on its own height
    EXPECT_GT(trunk.radius, 1.0f);
}

TEST_F(RenderListTest, TheFirstActiveLightLightsTheScene) {
    Build();
    const Vec3 fallback = list.Sun().toSun;
    EXPECT_GT(fallback.y, 0.5f);
    GameObject* off = scene.CreateObject("OffLight");
    off->AddComponent<Light>()->color = Vec4(0.0f, 1.0f, 0.0f, 1.0f);
    off->SetActive(false);
    GameObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(AngleAxis(90.0f, kRight));  // shining straight down
    auto* light = sun->AddComponent<Light>();
    light->intensity = 0.5f;
    light->skyColor = Vec4(0.1f, 0.2f, 0.3f, 1.0f);
    scene.CreateObject("Moon")->AddComponent<Light>();
    Build();
    EXPECT_NEAR(list.Sun().toSun.y, 1.0f, 1e-5f);
    EXPECT_NEAR(list.Sun().color.r, 0.5f, 1e-5f);
    EXPECT_EQ(list.Sun().sky, Vec3(0.1f, 0.2f, 0.3f));
}

TEST_F(RenderListTest, AParticleEffectShowsOnlyWhilePlaying) {
    auto* effect = scene.CreateObject("Blood")->AddComponent<ParticleEffect>();
    effect->duration = 0.5f;
    Build();
    EXPECT_TRUE(list.Particles().empty());
    effect->Play();
    engine.Frame(0.1);
    Build();
    EXPECT_FALSE(list.Particles().empty());
    for (int i = 0; i < 5; ++i) {
        engine.Frame(0.1);
    }
    Build();
    EXPECT_TRUE(list.Particles().empty());
    effect->Play();
    engine.Frame(0.1);
    effect->Stop();
    Build();
    EXPECT_TRUE(list.Particles().empty());
}

}  // namespace
