#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "CourseScene.h"
#include "GlTestWindow.h"
#include "platform/core/Engine.h"

// The game's own assets drawn as a level shows them: every model and
// material the templates and maps name must be found, and the figures must
// show in their colours. With FREEZESHOT_SHOT_DIR set the pictures are kept
// there to look at (FREEZESHOT_TEST_WINDOW=1280x720 for full size).

namespace {

using platform::Vec3;

int Count(const platform::Screenshot& shot, bool (*is)(glm::u8vec4), int x0 = 0, int y0 = 0, int x1 = -1,
          int y1 = -1) {
    x1 = x1 < 0 ? shot.Width() : x1;
    y1 = y1 < 0 ? shot.Height() : y1;
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += is(shot.Pixel(x, y)) ? 1 : 0;
        }
    }
    return n;
}

bool Tracksuit(glm::u8vec4 p) {
    return p.g > 80 && p.g > p.r + 45 && p.b > p.r + 25;
}
bool GuardPink(glm::u8vec4 p) {
    return p.r > 130 && p.g < 100 && p.b > 60 && p.r > p.b + 30;
}
bool Sky(glm::u8vec4 p) {
    return p.b > 200 && p.b > p.r + 15;
}
bool Metal(glm::u8vec4 p) {
    return p.r < 90 && p.g < 90 && p.b < 100 && p.b >= p.r;
}

class CourseLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_GL();
        render_test::RegisterPlatformLooks();
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
    }

    platform::Screenshot Draw(const std::string& name) {
        auto& gl = render_test::GlTestWindow::Get();
        gl.Renderer()->Render(engine.ActiveScene(), resources, gl.Window()->Size());
        if (const char* dir = std::getenv("FREEZESHOT_SHOT_DIR")) {
            gl.Window()->SavePng(std::string(dir) + "/" + name + ".png");
        }
        return gl.Window()->ReadPixels();
    }

    void ExpectEverythingFound() {
        for (const auto& line : engine.GetLog().Captured()) {
            EXPECT_EQ(line.text.find("render:"), std::string::npos) << line.text;
        }
    }

    static void Aim(platform::Camera& camera, const Vec3& at, float pitch, float yaw, float fieldOfView) {
        camera.GetTransform().SetPosition(at);
        camera.GetTransform().SetRotation(platform::QuatFromEuler(Vec3(0, yaw, 0)) *
                                          platform::QuatFromEuler(Vec3(pitch, 0, 0)));
        camera.fieldOfView = fieldOfView;
    }

    platform::Engine engine{3};
    platform::Resources resources{platform::Resources::FindAssetsDir("", nullptr).value()};
};

TEST_F(CourseLookTest, ALevelFromTheTowerShowsContestantsGuardsAndSky) {
    auto course = render_test::CourseScene::Build(engine, resources, 0);
    for (int i = 0; i < 20; ++i) {
        engine.Frame(1.0 / 60.0);
    }
    const platform::Screenshot tower = Draw("tower");
    const int w = tower.Width();
    const int h = tower.Height();
    EXPECT_GT(Count(tower, Sky, 0, h * 9 / 10, w, h), w * h / 10 * 9 / 10);
    // Scoped, the crowd fills the middle of the view.
    Aim(*course.camera, Vec3(0, 12, 18), 8, 180, 20);
    const platform::Screenshot scoped = Draw("scoped");
    EXPECT_GT(Count(scoped, Tracksuit), w * h / 200);
    EXPECT_GT(Count(scoped, GuardPink), w * h / 2000);
    Aim(*course.camera, Vec3(1, 2, -36), 8, 180, 50);
    Draw("closeup");
    ExpectEverythingFound();
}

TEST_F(CourseLookTest, EveryFigureHasItsModelsAndMaterials) {
    render_test::BuildLineup(engine, resources);
    for (int frame = 0; frame < 30; ++frame) {
        engine.Frame(1.0 / 60.0);
    }
    const platform::Screenshot shot = Draw("lineup");
    const int area = shot.Width() * shot.Height();
    EXPECT_GT(Count(shot, Tracksuit), area / 100);
    EXPECT_GT(Count(shot, GuardPink), area / 100);
    ExpectEverythingFound();
}

TEST_F(CourseLookTest, TheGunsDrawOverTheWorldFromTheWeaponCamera) {
    auto course = render_test::CourseScene::Build(engine, resources, 0);
    platform::Scene& scene = engine.ActiveScene();
    platform::GameObject* weaponEye = scene.CreateObject("WeaponCamera", &course.camera->GetGameObject());
    auto* weaponCamera = weaponEye->AddComponent<platform::Camera>();
    weaponCamera->depth = 1;
    weaponCamera->cullingMask = 1 << 8;
    weaponCamera->fieldOfView = 40.0f;
    weaponCamera->nearClip = 0.01f;
    weaponCamera->farClip = 5.0f;
    platform::GameObject* fire = scene.CreateObject("Fire", &course.camera->GetGameObject());
    fire->GetTransform().SetLocalPosition(Vec3(0.25f, -0.3f, 0.6f));
    for (const char* model : {"GunSniper", "GunHeavy", "GunLauncher", "GunSmall"}) {
        SCOPED_TRACE(model);
        platform::GameObject* gun = scene.CreateObject(model, fire);
        gun->SetLayer(8);
        auto* mesh = gun->AddComponent<platform::MeshRenderer>();
        mesh->model = model;
        mesh->materials = {"gunMetal", "gunWood", "gunAccent"};
        const platform::Screenshot shot = Draw(model);
        // Lower right, where the gun is held, and nowhere near the top.
        const int w = shot.Width();
        const int h = shot.Height();
        EXPECT_GT(Count(shot, Metal, w / 2, 0, w, h / 2), w * h / 400);
        EXPECT_EQ(Count(shot, Metal, 0, h * 3 / 4, w, h), 0);
        gun->SetActive(false);
    }
    ExpectEverythingFound();
}

}  // namespace
