#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "GlTest.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/render/ui/CanvasRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/UiRaycast.h"
#include "platform/ui/Widget.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

const Vec4 kRed{1, 0, 0, 1};
const Vec4 kBlue{0, 0, 1, 1};

bool IsColour(glm::u8vec4 p, const Vec4& want) {
    const Vec4 got = Vec4(p) / 255.0f;
    return std::abs(got.r - want.r) < 0.05f && std::abs(got.g - want.g) < 0.05f &&
           std::abs(got.b - want.b) < 0.05f;
}

// A bar in the scene seen through one camera: a world canvas 2 x 0.5 units
// large (200 x 50 canvas pixels) whose left half is red, over a black frame.
class WorldCanvasTest : public render_ui_test::GlTest {
protected:
    static constexpr int kWidth = 400;
    static constexpr int kHeight = 300;

    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsole(nullptr);
        engine.SetScreenSize(Vec2(kWidth, kHeight));
        renderer = std::make_unique<CanvasRenderer>();

        GameObject* eye = scene.CreateObject("Eye");
        camera = eye->AddComponent<Camera>();
        camera->fieldOfView = 60.0f;

        panel = scene.CreateObject("Panel");
        auto* canvas = panel->AddComponent<Canvas>();
        canvas->renderMode = Canvas::RenderMode::World;
        canvas->sizeDelta = Vec2(200, 50);
        canvas->worldSize = Vec2(2.0f, 0.5f);
        GameObject* half = scene.CreateObject("Half", panel);
        auto* widget = half->AddComponent<Widget>();
        widget->anchorMin = Vec2(0.0f);
        widget->anchorMax = Vec2(0.5f, 1.0f);
        widget->sizeDelta = Vec2(0.0f);
        half->AddComponent<Image>()->color = kRed;
    }
    void TearDown() override {
        renderer.reset();
        GlTest::TearDown();
    }

    Screenshot Draw() {
        Target(kWidth, kHeight);
        renderer->Render(scene, resources, Vec2(kWidth, kHeight));
        return Read();
    }

    // Where a point of the panel, given as a fraction of its rectangle, ought
    // to land: the panel spans the camera's own right and up axes, so it
    // faces the view, and the camera projects the point to the screen.
    Vec2 Expected(Vec2 fraction) const {
        const Transform& eye = camera->GetTransform();
        const Vec2 offset = (fraction - Vec2(0.5f)) * Vec2(2.0f, 0.5f);
        const Vec3 world = panel->GetTransform().Position() + eye.Right() * offset.x + eye.Up() * offset.y;
        const Vec3 viewport = camera->WorldToViewportPoint(world);
        return Vec2(viewport) * Vec2(kWidth, kHeight);
    }

    int RedPixels(const Screenshot& shot) const {
        int count = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                count += IsColour(shot.Pixel(x, y), kRed) ? 1 : 0;
            }
        }
        return count;
    }

    Engine engine;
    Scene& scene = engine.ActiveScene();
    testing_support::TempDir dir;
    Resources resources{dir.Path()};
    std::unique_ptr<CanvasRenderer> renderer;
    Camera* camera = nullptr;
    GameObject* panel = nullptr;
};

struct ViewCase {
    const char* name;
    Vec3 eye;
    Vec3 eyeAngles;
    Vec3 panel;
    Vec3 panelAngles{0.0f};  // how the panel's own object is turned
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.name;
}

class WorldCanvasViewTest : public WorldCanvasTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(WorldCanvasViewTest, DrawsWhereTheCameraSeesThePanelAndAsLargeAsItLooks) {
    const ViewCase& c = GetParam();
    camera->GetTransform().SetPosition(c.eye);
    camera->GetTransform().SetEulerAngles(c.eyeAngles);
    panel->GetTransform().SetPosition(c.panel);
    panel->GetTransform().SetEulerAngles(c.panelAngles);
    const Screenshot shot = Draw();
    Keep(shot, std::string("world_canvas_") + c.name);

    auto at = [&](Vec2 fraction) {
        const Vec2 p = Expected(fraction);
        return shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    };
    // Inside the red half, near its corners, and just outside the panel.
    for (Vec2 inside : {Vec2(0.25f, 0.5f), Vec2(0.05f, 0.1f), Vec2(0.45f, 0.9f)}) {
        EXPECT_TRUE(IsColour(at(inside), kRed)) << "not drawn at " << inside.x << ", " << inside.y;
    }
    for (Vec2 outside : {Vec2(0.55f, 0.5f), Vec2(-0.05f, 0.5f), Vec2(0.25f, 1.15f), Vec2(0.25f, -0.15f)}) {
        EXPECT_FALSE(IsColour(at(outside), kRed)) << "drawn at " << outside.x << ", " << outside.y;
    }
    // It is in the scene, not on the screen: taps reach it neither where it
    // shows nor where its rectangle would lie on a screen canvas.
    EXPECT_TRUE(UiRaycast(scene, Expected(Vec2(0.25f, 0.5f))).empty());
    EXPECT_TRUE(UiRaycast(scene, Vec2(50, 25)).empty());
}

INSTANTIATE_TEST_SUITE_P(
    WorldCanvas, WorldCanvasViewTest,
    ::testing::Values(ViewCase{"straight_ahead", Vec3(0.0f), Vec3(0.0f), Vec3(0.0f, 0.0f, 6.0f)},
                      ViewCase{"off_centre_and_far", Vec3(0.0f), Vec3(0.0f), Vec3(-3.0f, 1.5f, 14.0f)},
                      // Turned and tilted, the panel still faces the view.
                      ViewCase{"turned_camera", Vec3(2.0f, 3.0f, -1.0f), Vec3(20.0f, -35.0f, 0.0f),
                               Vec3(-2.0f, 1.0f, 5.0f)},
                      // However its object is turned (a billboard turns it
                      // the way the camera looks), it reads neither rolled
                      // nor upside down.
                      ViewCase{"turned_panel", Vec3(0.0f), Vec3(0.0f), Vec3(0.0f, 0.0f, 6.0f),
                               Vec3(10.0f, 180.0f, 0.0f)}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST_F(WorldCanvasTest, NothingShowsBehindTheCameraOrToACameraBlindToItsLayer) {
    panel->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 6.0f));
    ASSERT_GT(RedPixels(Draw()), 500);

    // Behind: the point mirrored through the eye would land mid-screen.
    panel->GetTransform().SetPosition(Vec3(0.0f, 0.0f, -6.0f));
    EXPECT_EQ(RedPixels(Draw()), 0);

    panel->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 6.0f));
    panel->SetLayer(5);
    camera->cullingMask = ~(1 << 5);
    EXPECT_EQ(RedPixels(Draw()), 0);
}

TEST_F(WorldCanvasTest, ScreenCanvasesDrawOverIt) {
    panel->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 6.0f));
    GameObject* screen = scene.CreateObject("Screen");
    screen->AddComponent<Canvas>();
    GameObject* cover = scene.CreateObject("Cover", screen);
    auto* widget = cover->AddComponent<Widget>();
    widget->anchorMin = Vec2(0.0f);
    widget->anchorMax = Vec2(1.0f);
    widget->sizeDelta = Vec2(0.0f);
    cover->AddComponent<Image>()->color = kBlue;
    const Screenshot shot = Draw();
    const Vec2 p = Expected(Vec2(0.25f, 0.5f));
    EXPECT_TRUE(IsColour(shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y)), kBlue));
}

}  // namespace
