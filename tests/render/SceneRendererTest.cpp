#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "GlTestWindow.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/render/components/Light.h"
#include "platform/render/components/MeshRenderer.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/SkinnedMeshRenderer.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

enum class Hue { Red, Green, Blue, Sky, Black, Other };

// Colour classes loose enough for lighting, fog and rims, tight enough that
// no two are mistaken for each other.
Hue Classify(glm::u8vec4 p) {
    const int r = p.r;
    const int g = p.g;
    const int b = p.b;
    if (r > 150 && g < 80 && b < 80) {
        return Hue::Red;
    }
    if (g > 150 && r < 80 && b < 100) {
        return Hue::Green;
    }
    if (b > 150 && r < 60 && g < 60) {
        return Hue::Blue;
    }
    if (b > 170 && g > 150 && r > 100 && b >= g && g >= r) {
        return Hue::Sky;
    }
    if (r < 10 && g < 10 && b < 10) {
        return Hue::Black;
    }
    return Hue::Other;
}

struct Region {
    int count = 0;
    float sumX = 0.0f;
    float CentreX() const { return count > 0 ? sumX / static_cast<float>(count) : -1.0f; }
};

Region Find(const Screenshot& shot, Hue hue) {
    Region region;
    for (int y = 0; y < shot.Height(); ++y) {
        for (int x = 0; x < shot.Width(); ++x) {
            if (Classify(shot.Pixel(x, y)) == hue) {
                ++region.count;
                region.sumX += static_cast<float>(x);
            }
        }
    }
    return region;
}

// A scene of unlit-looking coloured shapes (full emission, so the light does
// not matter) in front of a camera at the origin looking down +z.
class SceneRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        for (const auto& [name, colour] :
             {std::pair{"red", "[0.95, 0.05, 0.05, 1]"}, std::pair{"green", "[0.05, 0.9, 0.1, 1]"},
              std::pair{"blue", "[0.05, 0.1, 0.95, 1]"}}) {
            assets.Write(std::string("materials/") + name + ".json",
                         std::string(R"({"color": )") + colour + R"(, "shininess": 0, "emission": 1})");
        }
        assets.Write("models/Block.json",
                     R"({"format": 1, "parts": [{"bone": "Bone", "mesh": "box", "size": [0.6, 0.6, 0.6]}]})");
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(LogLevel::Off);
        renderer().ForgetAssets();
        main = AddCamera("Main", Vec3(0.0f));
    }

    static SceneRenderer& renderer() { return *render_test::GlTestWindow::Get().Renderer(); }

    Camera* AddCamera(const std::string& name, const Vec3& at, GameObject* parent = nullptr) {
        GameObject* object = scene.CreateObject(name, parent);
        object->GetTransform().SetLocalPosition(at);
        return object->AddComponent<Camera>();
    }

    MeshRenderer* AddShape(const std::string& name, const std::string& mesh, const Vec3& at, float size,
                           const std::string& material, int layer = 0) {
        GameObject* object = scene.CreateObject(name);
        object->GetTransform().SetPosition(at);
        object->SetLayer(layer);
        auto* renderer = object->AddComponent<MeshRenderer>();
        renderer->mesh = mesh;
        renderer->size = Vec3(size);
        renderer->materials = {material};
        return renderer;
    }

    Screenshot Draw() {
        auto& gl = render_test::GlTestWindow::Get();
        renderer().Render(scene, resources, gl.Window()->Size());
        return gl.Window()->ReadPixels();
    }

    testing_support::TempDir assets;
    Resources resources{assets.Path()};
    Engine engine;
    Scene& scene = engine.ActiveScene();
    Camera* main = nullptr;
};

TEST_F(SceneRendererTest, AShapeInFrontOfTheCameraIsDrawnInTheMiddleWithSkyAround) {
    AddShape("Box", "box", Vec3(0.0f, 0.0f, 5.0f), 1.0f, "red");
    const Screenshot shot = Draw();
    const int w = shot.Width();
    const int h = shot.Height();
    EXPECT_EQ(Classify(shot.Pixel(w / 2, h / 2)), Hue::Red);
    // Above the horizon the sky shows on every side of the box.
    for (const auto& [x, y] : {std::pair{w / 2, h - 4}, std::pair{4, h - 4}, std::pair{w - 4, h - 4},
                               std::pair{w / 5, h * 3 / 4}, std::pair{w * 4 / 5, h * 3 / 4}}) {
        EXPECT_EQ(Classify(shot.Pixel(x, y)), Hue::Sky) << x << "," << y;
    }
    const Region red = Find(shot, Hue::Red);
    EXPECT_NEAR(red.CentreX(), w / 2.0f, 2.0f);
    // A unit box 5 m off with a 60 degree view: about a fifth of the height across.
    const float side = static_cast<float>(h) / (2.0f * 5.0f * std::tan(glm::radians(30.0f)));
    EXPECT_NEAR(static_cast<float>(red.count), side * side, side * side * 0.3f);
}

// Aiming goes through the camera's own mapping of world points to the view:
// what is drawn at a screen point must be what that mapping puts there.
TEST_F(SceneRendererTest, ShapesAppearWhereTheCameraMapsThem) {
    auto& gl = render_test::GlTestWindow::Get();
    engine.SetScreenSize(gl.Window()->Size());
    main->GetTransform().SetPosition(Vec3(0.0f, 12.0f, 18.0f));
    main->GetTransform().SetRotation(QuatFromEuler(Vec3(0.0f, 160.0f, 0.0f)) *
                                     QuatFromEuler(Vec3(12.0f, 0.0f, 0.0f)));
    main->fieldOfView = 35.0f;
    const Vec3 targets[] = {Vec3(4.0f, 0.0f, -10.0f), Vec3(12.0f, 1.0f, -20.0f), Vec3(-2.0f, 3.0f, -5.0f)};
    for (const Vec3& target : targets) {
        SCOPED_TRACE(testing::Message() << target.x << "," << target.y << "," << target.z);
        MeshRenderer* box = AddShape("Target", "sphere", target, 1.2f, "red");
        const Vec3 viewport = main->WorldToViewportPoint(target);
        ASSERT_GT(viewport.z, 0.0f);
        const Screenshot shot = Draw();
        const int x = static_cast<int>(viewport.x * static_cast<float>(shot.Width()));
        const int y = static_cast<int>(viewport.y * static_cast<float>(shot.Height()));
        EXPECT_EQ(Classify(shot.Pixel(x, y)), Hue::Red) << "at " << x << "," << y;
        // And the camera's ray through that point meets the shape.
        const Ray ray = main->ViewportPointToRay(Vec2(viewport));
        const Vec3 nearest = ray.At(glm::dot(target - ray.origin, ray.direction));
        EXPECT_LT(glm::distance(nearest, target), 0.05f);
        box->GetGameObject().SetActive(false);
    }
}

TEST_F(SceneRendererTest, EveryPrimitiveMeshDraws) {
    for (const char* mesh : {"box", "sphere", "capsule", "cylinder", "cone"}) {
        SCOPED_TRACE(mesh);
        MeshRenderer* shape = AddShape(mesh, mesh, Vec3(0.0f, 0.0f, 4.0f), 1.0f, "green");
        EXPECT_GT(Find(Draw(), Hue::Green).count, 200);
        shape->GetGameObject().SetActive(false);
    }
    // A plane lies flat: seen from above it shows, edge on it does not.
    MeshRenderer* plane = AddShape("Plane", "plane", Vec3(0.0f, 0.0f, 4.0f), 2.0f, "green");
    EXPECT_EQ(Find(Draw(), Hue::Green).count, 0);
    plane->GetGameObject().GetTransform().SetPosition(Vec3(0.0f, -2.0f, 4.0f));
    EXPECT_GT(Find(Draw(), Hue::Green).count, 200);
}

TEST_F(SceneRendererTest, ACameraDrawsOnlyTheLayersItSees) {
    AddShape("Box", "box", Vec3(0.0f, 0.0f, 5.0f), 1.0f, "red", 3);
    struct Case {
        int mask;
        bool seen;
    };
    for (const Case c : {Case{-1, true}, Case{~(1 << 3), false}, Case{1 << 3, true}, Case{1 << 4, false}}) {
        main->cullingMask = c.mask;
        EXPECT_EQ(Find(Draw(), Hue::Red).count > 0, c.seen) << std::hex << c.mask;
    }
}

// Under the scope's dark surround only the middle of the screen shows.
TEST_F(SceneRendererTest, AViewKeepsTheRestOfThePictureAndLeavesOutShapesWhollyOutsideIt) {
    auto& gl = render_test::GlTestWindow::Get();
    const Vec2 size = gl.Window()->Size();
    AddShape("Left", "box", Vec3(-2.0f, 0.0f, 5.0f), 1.0f, "red");
    AddShape("Right", "box", Vec3(2.0f, 0.0f, 5.0f), 1.0f, "green");
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const int half = static_cast<int>(size.x) / 2;
    renderer().Render(scene, resources, size, PixelRect{0, 0, half, static_cast<int>(size.y)});
    const Screenshot shot = gl.Window()->ReadPixels();
    EXPECT_GT(Find(shot, Hue::Red).count, 200);
    EXPECT_EQ(Find(shot, Hue::Green).count, 0);
    EXPECT_EQ(Classify(shot.Pixel(half - 2, 5)), Hue::Sky) << "the view is not cleared to the sky";
    EXPECT_EQ(Classify(shot.Pixel(half + 2, 5)), Hue::Black) << "drawn outside the view";
    EXPECT_EQ(renderer().Stats().shapes, 1) << "a shape outside the view went to the GPU";
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST)) << "the view is left on for the screens";
    // Without a view, all of it again.
    EXPECT_GT(Find(Draw(), Hue::Green).count, 200);
}

TEST_F(SceneRendererTest, ALaterCameraDrawsOverTheFirstKeepingItsPicture) {
    main->cullingMask = ~(1 << 8);
    AddShape("Near", "box", Vec3(0.0f, 0.0f, 5.0f), 1.0f, "red");
    AddShape("Aside", "box", Vec3(-2.0f, 0.0f, 5.0f), 1.0f, "blue");
    // Behind the red box, in the world: only a camera that cleared depth can
    // draw it over the red.
    AddShape("Gun", "box", Vec3(0.0f, 0.0f, 8.0f), 2.0f, "green", 8);
    Camera* weapon = AddCamera("Weapon", Vec3(0.0f), &main->GetGameObject());
    weapon->depth = 1;
    weapon->cullingMask = 1 << 8;
    const Screenshot shot = Draw();
    const int w = shot.Width();
    const int h = shot.Height();
    EXPECT_EQ(Classify(shot.Pixel(w / 2, h / 2)), Hue::Green);
    EXPECT_EQ(Find(shot, Hue::Red).count, 0);
    // The first camera's picture stays where the second drew nothing.
    EXPECT_GT(Find(shot, Hue::Blue).count, 100);
    EXPECT_EQ(Classify(shot.Pixel(w / 2, h - 4)), Hue::Sky);

    // Depth order, not creation order: the weapon view drawn first would be
    // covered by the world.
    weapon->depth = -1;
    main->depth = 0;
    main->cullingMask = -1;
    EXPECT_EQ(Classify(Draw().Pixel(w / 2, h / 2)), Hue::Red);
}

// The renderer keeps its GL buffers from frame to frame, one set per draw
// of a frame; frames with more or fewer draws than the last, and batches of
// other sizes, must come out as a renderer drawing them first would.
TEST_F(SceneRendererTest, AReusedRendererDrawsEveryFrameAsAFreshOneDoes) {
    assets.Write("materials/glass.json", R"({"color": [0.2, 0.9, 0.9, 0.5], "shininess": 0, "emission": 1})");
    main->cullingMask = ~(1 << 8);
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 24; ++i) {
        const Vec3 at(static_cast<float>(i % 6) - 2.5f, static_cast<float>(i / 6) - 1.5f, 8.0f);
        crowd.push_back(
            &AddShape("Crowd", i % 2 == 0 ? "sphere" : "capsule", at, 0.7f, i % 3 == 0 ? "red" : "blue")
                 ->GetGameObject());
    }
    GameObject& glass = AddShape("Glass", "box", Vec3(0.5f, 0.0f, 5.0f), 1.5f, "glass")->GetGameObject();
    AddShape("Ground", "plane", Vec3(0.0f, -2.0f, 8.0f), 10.0f, "green");
    AddShape("Gun", "cylinder", Vec3(0.6f, -0.5f, 1.5f), 0.4f, "green", 8);
    Camera* weapon = AddCamera("Weapon", Vec3(0.0f), &main->GetGameObject());
    weapon->depth = 1;
    weapon->cullingMask = 1 << 8;

    const auto expectSameAsFresh = [&](const char* frame) {
        const Screenshot reused = Draw();
        SceneRenderer fresh;
        auto& gl = render_test::GlTestWindow::Get();
        fresh.Render(scene, resources, gl.Window()->Size());
        EXPECT_TRUE(reused.Pixels() == gl.Window()->ReadPixels().Pixels()) << frame;
    };
    expectSameAsFresh("everything");
    for (std::size_t i = 0; i < crowd.size(); i += 2) {
        crowd[i]->SetActive(false);
    }
    glass.SetActive(false);
    weapon->GetGameObject().SetActive(false);
    expectSameAsFresh("half the crowd, no glass, one camera");
    for (GameObject* object : crowd) {
        object->SetActive(true);
    }
    glass.SetActive(true);
    glass.GetTransform().SetPosition(Vec3(-0.5f, 0.3f, 5.0f));
    weapon->GetGameObject().SetActive(true);
    expectSameAsFresh("everything again, the glass moved");
}

TEST_F(SceneRendererTest, AHiddenCameraDrawsNothing) {
    AddShape("Box", "box", Vec3(0.0f, 0.0f, 5.0f), 1.0f, "red");
    AddShape("Gun", "box", Vec3(0.0f, 0.0f, 1.0f), 0.5f, "green", 8);
    main->cullingMask = ~(1 << 8);
    Camera* weapon = AddCamera("Weapon", Vec3(0.0f), &main->GetGameObject());
    weapon->depth = 1;
    weapon->cullingMask = 1 << 8;
    EXPECT_GT(Find(Draw(), Hue::Green).count, 0);
    // Scoped: the game hides the weapon camera's object, and the gun goes.
    weapon->GetGameObject().SetActive(false);
    Screenshot shot = Draw();
    EXPECT_EQ(Find(shot, Hue::Green).count, 0);
    EXPECT_GT(Find(shot, Hue::Red).count, 0);
    // With no camera left, nothing of the world shows.
    main->GetGameObject().SetActive(false);
    shot = Draw();
    EXPECT_EQ(Find(shot, Hue::Black).count, shot.Width() * shot.Height());
}

TEST_F(SceneRendererTest, ANarrowerFieldOfViewMagnifies) {
    AddShape("Box", "box", Vec3(0.0f, 0.0f, 30.0f), 1.0f, "red");
    main->fieldOfView = 60.0f;
    const int wide = Find(Draw(), Hue::Red).count;
    main->fieldOfView = 20.0f;
    const int scoped = Find(Draw(), Hue::Red).count;
    ASSERT_GT(wide, 0);
    // Area grows with the square of the tangent ratio, about 9.5 times here.
    EXPECT_GT(static_cast<float>(scoped) / static_cast<float>(wide), 6.0f);
}

TEST_F(SceneRendererTest, AFigurePartFollowsItsBone) {
    GameObject* figure = scene.CreateObject("Figure");
    figure->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 5.0f));
    GameObject* bone = scene.CreateObject("Bone", figure);
    auto* body = scene.CreateObject("Body", figure)->AddComponent<SkinnedMeshRenderer>();
    body->model = "Block";
    body->materials = {"red"};
    bone->GetTransform().SetLocalPosition(Vec3(-1.5f, 0.0f, 0.0f));
    const float left = Find(Draw(), Hue::Red).CentreX();
    bone->GetTransform().SetLocalPosition(Vec3(1.5f, 0.0f, 0.0f));
    const float right = Find(Draw(), Hue::Red).CentreX();
    const float w = static_cast<float>(render_test::GlTestWindow::kWidth);
    EXPECT_LT(left, w * 0.4f);
    EXPECT_GT(right, w * 0.6f);
}

TEST_F(SceneRendererTest, SwappingMaterialsChangesTheColourSeen) {
    auto* body = scene.CreateObject("Body")->AddComponent<SkinnedMeshRenderer>();
    GameObject* bone = scene.CreateObject("Bone", &body->GetGameObject());
    bone->GetTransform().SetLocalPosition(Vec3(0.0f, 0.0f, 4.0f));
    body->model = "Block";
    body->materials = {"red"};
    EXPECT_GT(Find(Draw(), Hue::Red).count, 100);
    body->SetMaterials({"blue"});
    const Screenshot shot = Draw();
    EXPECT_EQ(Find(shot, Hue::Red).count, 0);
    EXPECT_GT(Find(shot, Hue::Blue).count, 100);
}

TEST_F(SceneRendererTest, AParticleEffectShowsWhilePlayingOnly) {
    GameObject* object = scene.CreateObject("Burst");
    object->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 3.0f));
    auto* effect = object->AddComponent<ParticleEffect>();
    effect->duration = 0.5f;
    effect->count = 30;
    effect->speed = 0.5f;
    effect->gravity = 0.0f;
    effect->startColor = effect->endColor = Vec4(0.05f, 0.95f, 0.1f, 1.0f);
    effect->startSize = effect->endSize = 0.4f;
    EXPECT_EQ(Find(Draw(), Hue::Green).count, 0);
    effect->Play();
    engine.Frame(0.05);
    EXPECT_GT(Find(Draw(), Hue::Green).count, 50);
    for (int i = 0; i < 10; ++i) {
        engine.Frame(0.05);
    }
    EXPECT_FALSE(effect->IsPlaying());
    EXPECT_EQ(Find(Draw(), Hue::Green).count, 0);
}

TEST_F(SceneRendererTest, ABrokenModelDrawsNothingAndIsReportedOnce) {
    assets.Write("models/Broken.json", R"({"format": 1, "parts": [{"mesh": "cube"}]})");
    auto* mesh = AddShape("Thing", "", Vec3(0.0f, 0.0f, 4.0f), 1.0f, "red");
    mesh->model = "Broken";
    AddShape("Box", "box", Vec3(2.0f, 0.0f, 6.0f), 1.0f, "green");
    for (int i = 0; i < 3; ++i) {
        const Screenshot shot = Draw();
        EXPECT_EQ(Find(shot, Hue::Red).count, 0);
        EXPECT_GT(Find(shot, Hue::Green).count, 0);
    }
    int reports = 0;
    for (const Log::Line& line : engine.GetLog().Captured()) {
        if (line.text.find("Broken.json: /parts/0/mesh") != std::string::npos) {
            ++reports;
            EXPECT_EQ(line.level, LogLevel::Warning);
        }
    }
    EXPECT_EQ(reports, 1);
}

}  // namespace
