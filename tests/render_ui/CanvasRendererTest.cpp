/*
 * Draws small widget trees through a CanvasRenderer and judges the result by reading pixels back,
 * by the renderer's statistics and by the errors it logs. A test writes any picture descriptions
 * it needs into a temporary directory, builds canvases and widgets in the engine's active scene,
 * then calls Draw, which sets the layout size, prepares the target, renders and returns a
 * Screenshot. Pixel row 0 is the bottom of the screen, the same way up as the anchors, so layout
 * coordinates index pixels directly. The scene and the captured log last for a whole test, so
 * tests that loop over variants must remove or restore what they changed.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GlTest.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/Resources.h"
#include "platform/render/ui/CanvasRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

const Vec4 kBlack{0, 0, 0, 1};
const Vec4 kRed{1, 0, 0, 1};
const Vec4 kGreen{0, 1, 0, 1};
const Vec4 kBlue{0, 0, 1, 1};

// Alpha is not compared. The default tolerance allows about 10 steps of 255 per channel: 245
// against a wanted 1.0 differs by 0.039 and passes, 244 differs by 0.043 and fails.
bool Near(glm::u8vec4 got, const Vec4& want, float tolerance = 0.04f) {
    const Vec4 g = Vec4(got) / 255.0f;
    return std::abs(g.r - want.r) <= tolerance && std::abs(g.g - want.g) <= tolerance &&
           std::abs(g.b - want.b) <= tolerance;
}

// to_string promotes each 8-bit channel to int, so a failure message shows 255 and not a raw
// character. Alpha is left out, as Near ignores it too.
std::string Show(glm::u8vec4 p) {
    return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

class CanvasRendererTest : public render_ui_test::GlTest {
protected:
    // A skip raised in the base SetUp only returns from that function, so it has to be checked for
    // here before a renderer is made. The renderer then stays null, and resetting it in TearDown
    // does nothing.
    void SetUp() override {
        GlTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Capture has to be on before anything draws, because Errors() and the message checks read
        // the captured lines.
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsole(nullptr);
        renderer = std::make_unique<CanvasRenderer>();
    }
    void TearDown() override {
        // The renderer goes before the base class tears down, so that whatever GL objects it holds
        // are released while the test's GL set-up still stands.
        renderer.reset();
        GlTest::TearDown();
    }

    // With a reference resolution of zero one canvas unit is one screen pixel, which most probe
    // positions rely on. With a reference given, matchWidthOrHeight of 1 makes the scale follow
    // the height alone: a 1080 high screen against a reference of 720 gives 1.5, whatever the
    // width.
    GameObject* AddCanvas(const std::string& name, int sortOrder = 0, Vec2 reference = Vec2(0.0f)) {
        GameObject* object = scene.CreateObject(name);
        auto* canvas = object->AddComponent<Canvas>();
        canvas->sortOrder = sortOrder;
        canvas->referenceResolution = reference;
        canvas->matchWidthOrHeight = 1.0f;
        return object;
    }
    // A widget stretched between anchors (sizeDelta 0) unless a size is given.
    GameObject* AddWidget(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                          Vec2 size = Vec2(0.0f), Vec2 position = Vec2(0.0f)) {
        GameObject* object = scene.CreateObject(name, parent);
        auto* widget = object->AddComponent<Widget>();
        widget->anchorMin = anchorMin;
        widget->anchorMax = anchorMax;
        // The pivot sits midway between the anchors. Point anchors at (0.5, 0.5) therefore centre
        // a sized widget on that point, while point anchors at (1, 1) make it grow inwards from
        // the top-right corner.
        widget->pivot = (anchorMin + anchorMax) * 0.5f;
        widget->sizeDelta = size;
        widget->anchoredPosition = position;
        return object;
    }
    // An empty picture name gives a flat rectangle of the colour. With a picture the colour tints
    // it, so a white picture should come out looking the same as no picture.
    Image* AddImage(GameObject* parent, const std::string& name, Vec2 anchorMin, Vec2 anchorMax,
                    const Vec4& color, const std::string& picture = "") {
        auto* image = AddWidget(parent, name, anchorMin, anchorMax)->AddComponent<Image>();
        image->color = color;
        image->picture = picture;
        return image;
    }
    void WritePicture(const std::string& name, const std::string& description) {
        dir.Write("pictures/" + name + ".json", description);
    }

    // The screen size drives the layout and must be set before Render. Layout, target and viewport
    // all get the same size here, so one layout pixel is one pixel of the screenshot.
    Screenshot Draw(int width, int height, const Vec4& background = kBlack) {
        engine.SetScreenSize(Vec2(width, height));
        Target(width, height, background);
        renderer->Render(scene, resources, Vec2(width, height));
        return Read();
    }

    // Counts from the start of the test, since nothing here empties the captured log; three frames
    // that each logged one error would give 3.
    int Errors() {
        int count = 0;
        for (const auto& line : engine.GetLog().Captured()) {
            count += line.level == LogLevel::Error ? 1 : 0;
        }
        return count;
    }

    // Members are built in this order: the scene reference needs the engine, and resources needs
    // the path of dir. Destruction runs in reverse, so the directory outlives the resources that
    // read from it. Keep the order when adding members.
    Engine engine;
    Scene& scene = engine.ActiveScene();
    testing_support::TempDir dir;
    Resources resources{dir.Path()};
    std::unique_ptr<CanvasRenderer> renderer;
};

constexpr const char* kWhiteSquare =
    R"({"size": [16, 16], "shapes": [{"type": "rect", "rect": [0, 0, 16, 16], "fill": "#ffffff"}]})";

TEST_F(CanvasRendererTest, AnImageColoursItsRectangleAndNothingElse) {
    WritePicture("White", kWhiteSquare);
    for (const std::string picture : {"", "White"}) {
        SCOPED_TRACE("picture \"" + picture + "\"");
        GameObject* canvas = AddCanvas("Canvas");
        AddImage(canvas, "Quarter", Vec2(0, 0), Vec2(0.5f, 0.5f), kRed, picture);
        const Screenshot shot = Draw(400, 300);
        EXPECT_TRUE(Near(shot.Pixel(100, 75), kRed)) << Show(shot.Pixel(100, 75));
        EXPECT_TRUE(Near(shot.Pixel(2, 2), kRed));
        EXPECT_TRUE(Near(shot.Pixel(197, 147), kRed));
        // On 400 x 300 the widget covers x 0 to 199 and y 0 to 149. The probes at 197, 147 above
        // and at 202 and 152 here sit two or three pixels either side of its edges, so a small
        // error in size shows up while a softened edge does not.
        for (const auto& [x, y] :
             std::vector<std::pair<int, int>>{{300, 75}, {100, 225}, {300, 225}, {202, 75}, {100, 152}}) {
            EXPECT_TRUE(Near(shot.Pixel(x, y), kBlack)) << x << ", " << y << " is " << Show(shot.Pixel(x, y));
        }
        scene.Destroy(canvas);
        // A frame is run after Destroy, before the next pass adds its own canvas. An old canvas
        // still in the scene would draw along with the new one and spoil the black probes.
        engine.Frame(1.0 / 60);
    }
}

// The meaning of origin depends on the method: Horizontal takes 0 for left and 1 for right,
// Vertical 0 for bottom and 1 for top, and the Radial cases use 0 for bottom and 2 for top. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores.
struct FillCase {
    const char* name;
    Image::FillMethod method;
    int origin;
    float amount;
    // Probes in the widget's own 0..1 space: coloured or left alone.
    std::vector<Vec2> filled;
    std::vector<Vec2> empty;
};

class FillTest : public CanvasRendererTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillTest, ShowsOnlyThePartTheFillAmountSays) {
    const FillCase& c = GetParam();
    WritePicture("White", kWhiteSquare);
    // A nine-sliced picture too: its quads are cut, not squeezed.
    WritePicture("Panel", R"({"size": [32, 32], "border": 8,
        "shapes": [{"type": "rect", "rect": [0, 0, 32, 32], "fill": "#ffffff"}]})");
    for (const std::string picture : {"", "White", "Panel"}) {
        SCOPED_TRACE("picture \"" + picture + "\"");
        GameObject* canvas = AddCanvas("Canvas");
        GameObject* bar = AddWidget(canvas, "Bar", Vec2(0.5f), Vec2(0.5f), Vec2(200, 100));
        auto* image = bar->AddComponent<Image>();
        image->color = kGreen;
        image->picture = picture;
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->SetFillAmount(c.amount);
        const Screenshot shot = Draw(400, 300);
        // Read after Draw, because Draw sets the screen size that the layout is worked out from.
        const UiRect rect = bar->GetComponent<Widget>()->ScreenRect();
        // Maps a probe from the widget's 0..1 space to a pixel. The 200 x 100 bar centred on 400 x
        // 300 starts at (100, 100), so the probe (0.05, 0.5) reads pixel (110, 150).
        auto at = [&](Vec2 f) {
            const Vec2 p = rect.min + f * rect.Size();
            return shot.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
        };
        for (Vec2 f : c.filled) {
            EXPECT_TRUE(Near(at(f), kGreen)) << "not filled at " << f.x << ", " << f.y << ": " << Show(at(f));
        }
        for (Vec2 f : c.empty) {
            EXPECT_TRUE(Near(at(f), kBlack)) << "filled at " << f.x << ", " << f.y << ": " << Show(at(f));
        }
        Keep(shot, std::string("fill_") + c.name + "_" + picture);
        scene.Destroy(canvas);
        engine.Frame(1.0 / 60);
    }
}

INSTANTIATE_TEST_SUITE_P(
    CanvasRenderer, FillTest,
    ::testing::Values(
        FillCase{"horizontal_from_the_left",
                 Image::FillMethod::Horizontal,
                 0,
                 0.5f,
                 {{0.05f, 0.5f}, {0.45f, 0.1f}},
                 {{0.55f, 0.5f}, {0.95f, 0.9f}}},
        FillCase{"horizontal_from_the_right",
                 Image::FillMethod::Horizontal,
                 1,
                 0.25f,
                 {{0.8f, 0.5f}, {0.97f, 0.1f}},
                 {{0.7f, 0.5f}, {0.1f, 0.5f}}},
        FillCase{"vertical_from_the_top",
                 Image::FillMethod::Vertical,
                 1,
                 0.5f,
                 {{0.5f, 0.55f}, {0.1f, 0.95f}},
                 {{0.5f, 0.45f}, {0.9f, 0.05f}}},
        FillCase{"vertical_from_the_bottom",
                 Image::FillMethod::Vertical,
                 0,
                 0.3f,
                 {{0.5f, 0.25f}},
                 {{0.5f, 0.35f}}},
        FillCase{"radial_quarter_from_the_top",
                 Image::FillMethod::Radial,
                 2,
                 0.25f,
                 {{0.75f, 0.75f}, {0.55f, 0.95f}},
                 {{0.25f, 0.75f}, {0.25f, 0.25f}, {0.75f, 0.25f}}},
        FillCase{"radial_three_quarters_from_the_bottom",
                 Image::FillMethod::Radial,
                 0,
                 0.75f,
                 {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}},
                 {{0.75f, 0.25f}}},
        FillCase{"empty", Image::FillMethod::Horizontal, 0, 0.0f, {}, {{0.05f, 0.5f}, {0.5f, 0.5f}}}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

TEST_F(CanvasRendererTest, TextDrawsInsideItsWidgetWhereItsAlignmentPutsIt) {
    GameObject* canvas = AddCanvas("Canvas");
    GameObject* label = AddWidget(canvas, "Label", Vec2(0.5f), Vec2(0.5f), Vec2(360, 90));
    auto* text = label->AddComponent<Text>();
    text->text = "FREEZE";
    text->fontSize = 40;
    engine.SetScreenSize(Vec2(600, 300));
    // The rectangle is read before the first Draw, so the screen size had to be set by hand above.
    // The label then spans x 120 to 480 and y 105 to 195.
    const UiRect rect = label->GetComponent<Widget>()->ScreenRect();

    // Returns the number of lit pixels and sets the leftmost and rightmost lit columns. Each lit
    // pixel must also lie within 4 pixels of the widget. If nothing is lit, first is the screen
    // width and last is -1, values that fail the alignment checks below instead of passing by
    // chance.
    auto drawnColumns = [&](const Screenshot& shot, int& first, int& last) {
        int lit = 0;
        first = shot.Width();
        last = -1;
        for (int y = 0; y < shot.Height(); ++y) {
            for (int x = 0; x < shot.Width(); ++x) {
                if (Near(shot.Pixel(x, y), kBlack, 0.02f)) {
                    continue;
                }
                ++lit;
                first = std::min(first, x);
                last = std::max(last, x);
                const bool inside =
                    x >= rect.min.x - 4 && x < rect.max.x + 4 && y >= rect.min.y - 4 && y < rect.max.y + 4;
                EXPECT_TRUE(inside) << "text drawn at " << x << ", " << y << ", outside its widget";
            }
        }
        return lit;
    };

    int first = 0;
    int last = 0;
    const Screenshot centred = Draw(600, 300);
    Keep(centred, "text_centre");
    EXPECT_GT(drawnColumns(centred, first, last), 300) << "no glyphs drawn";
    const float middle = (first + last) * 0.5f;
    // The lit columns are compared with a few pixels of slack, because glyphs carry blank space at
    // their sides and the ink need not be centred exactly.
    EXPECT_NEAR(middle, rect.Center().x, 4.0f);

    text->alignment = Text::Alignment::Left;
    drawnColumns(Draw(600, 300), first, last);
    EXPECT_NEAR(first, rect.min.x, 6.0f);
    text->alignment = Text::Alignment::Right;
    drawnColumns(Draw(600, 300), first, last);
    EXPECT_NEAR(last, rect.max.x, 6.0f);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(CanvasRendererTest, HiddenWidgetsDrawNothing) {
    GameObject* canvas = AddCanvas("Canvas");
    GameObject* hiddenParent = AddWidget(canvas, "HiddenParent", Vec2(0), Vec2(1));
    AddImage(hiddenParent, "UnderHidden", Vec2(0), Vec2(1), kRed);
    hiddenParent->SetActive(false);
    AddImage(canvas, "Inactive", Vec2(0), Vec2(1), kRed)->GetGameObject().SetActive(false);
    AddImage(canvas, "Disabled", Vec2(0), Vec2(1), kRed)->SetEnabled(false);
    AddImage(canvas, "Clear", Vec2(0), Vec2(1), Vec4(1, 0, 0, 0));
    auto* text = AddWidget(canvas, "Words", Vec2(0), Vec2(1))->AddComponent<Text>();
    text->text = "HIDDEN";
    text->SetEnabled(false);
    GameObject* off = AddCanvas("OffCanvas");
    AddImage(off, "OnOffCanvas", Vec2(0), Vec2(1), kRed);
    off->GetComponent<Canvas>()->SetEnabled(false);

    const Screenshot shot = Draw(160, 120);
    for (int y = 0; y < shot.Height(); y += 3) {
        for (int x = 0; x < shot.Width(); x += 3) {
            ASSERT_TRUE(Near(shot.Pixel(x, y), kBlack)) << x << ", " << y << " is " << Show(shot.Pixel(x, y));
        }
    }
    // Black pixels alone would not prove this: the image with zero alpha would look the same if it
    // were drawn. Zero draw calls show that each of the hidden widgets was skipped.
    EXPECT_EQ(renderer->LastStats().drawCalls, 0u);
}

TEST_F(CanvasRendererTest, LaterCanvasesSiblingsAndChildrenDrawOnTop) {
    // Created first, but the higher sortOrder draws last.
    GameObject* front = AddCanvas("Front", 5);
    AddImage(front, "FrontLeft", Vec2(0, 0), Vec2(0.25f, 1), kGreen);
    GameObject* back = AddCanvas("Back", 0);
    AddImage(back, "BackCover", Vec2(0), Vec2(1), kRed);
    // Siblings: the later one covers the earlier, unless `order` says otherwise.
    AddImage(back, "First", Vec2(0.25f, 0), Vec2(0.5f, 1), kBlue);
    AddImage(back, "Second", Vec2(0.25f, 0), Vec2(0.5f, 1), kGreen);
    Image* raised = AddImage(back, "Raised", Vec2(0.5f, 0), Vec2(0.75f, 1), kBlue);
    raised->GetGameObject().GetComponent<Widget>()->order = 1;
    AddImage(back, "Lowered", Vec2(0.5f, 0), Vec2(0.75f, 1), kGreen);
    // A child draws over its parent.
    Image* parent = AddImage(back, "Parent", Vec2(0.75f, 0), Vec2(1, 1), kGreen);
    AddImage(&parent->GetGameObject(), "Child", Vec2(0), Vec2(1), kBlue);

    // The screen splits into four bands 100 pixels wide, one for each rule, probed in their
    // middles. The red cover lies behind them all, so a band whose widgets failed to draw would
    // read red.
    const Screenshot shot = Draw(400, 100);
    EXPECT_TRUE(Near(shot.Pixel(50, 50), kGreen)) << "a higher sortOrder is not on top";
    EXPECT_TRUE(Near(shot.Pixel(150, 50), kGreen)) << "the later sibling is not on top";
    EXPECT_TRUE(Near(shot.Pixel(250, 50), kBlue)) << "a higher order is not on top";
    EXPECT_TRUE(Near(shot.Pixel(350, 50), kBlue)) << "the child is not over its parent";
}

TEST_F(CanvasRendererTest, AnchorsHoldOnEveryAspect) {
    GameObject* canvas = AddCanvas("Canvas", 0, Vec2(1280, 720));
    GameObject* corner = AddWidget(canvas, "Corner", Vec2(1, 1), Vec2(1, 1), Vec2(100, 60), Vec2(-20, -20));
    corner->GetComponent<Widget>()->pivot = Vec2(1, 1);
    corner->AddComponent<Image>()->color = kRed;
    GameObject* foot = AddWidget(canvas, "Foot", Vec2(0.5f, 0), Vec2(0.5f, 0), Vec2(200, 40), Vec2(0, 20));
    foot->GetComponent<Widget>()->pivot = Vec2(0.5f, 0);
    foot->AddComponent<Image>()->color = kBlue;

    for (const Vec2 size : {Vec2(1024, 768), Vec2(1280, 720), Vec2(2520, 1080)}) {
        SCOPED_TRACE(std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
        const Screenshot shot = Draw(static_cast<int>(size.x), static_cast<int>(size.y));
        // The canvas matches height, so only the height sets the scale. On 2520 x 1080 it is 1.5:
        // the 20 unit inset becomes 30 pixels and the corner widget's top-right lies at (2490,
        // 1050). The probes on its far side are scaled likewise, 95 of 100 units being inside and
        // 105 outside.
        const float scale = size.y / 720.0f;
        // 20 canvas pixels in from the top-right corner, 100 x 60 in size.
        const Vec2 top = size - Vec2(20 * scale);
        EXPECT_TRUE(Near(shot.Pixel(int(top.x - 5), int(top.y - 5)), kRed));
        EXPECT_TRUE(Near(shot.Pixel(int(top.x - 95 * scale), int(top.y - 55 * scale)), kRed));
        EXPECT_TRUE(Near(shot.Pixel(int(top.x + 5), int(top.y + 5)), kBlack));
        EXPECT_TRUE(Near(shot.Pixel(int(top.x - 105 * scale), int(top.y - 30 * scale)), kBlack));
        EXPECT_TRUE(Near(shot.Pixel(int(size.x / 2), int(30 * scale)), kBlue)) << "the bottom centre moved";
        EXPECT_TRUE(Near(shot.Pixel(int(size.x / 2 + 110 * scale), int(30 * scale)), kBlack));
    }
}

TEST_F(CanvasRendererTest, NineSlicedPicturesKeepTheirCorners) {
    // Red 10 x 10 corners, blue everywhere else: stretched whole, the
    // corners would grow with the widget.
    WritePicture("Framed", R"({"size": [40, 40], "border": 10, "shapes": [
        {"type": "rect", "rect": [0, 0, 40, 40], "fill": "#0000ff"},
        {"type": "rect", "rect": [0, 0, 10, 10], "fill": "#ff0000"},
        {"type": "rect", "rect": [30, 0, 10, 10], "fill": "#ff0000"},
        {"type": "rect", "rect": [0, 30, 10, 10], "fill": "#ff0000"},
        {"type": "rect", "rect": [30, 30, 10, 10], "fill": "#ff0000"}]})");
    GameObject* canvas = AddCanvas("Canvas");
    AddImage(canvas, "Wide", Vec2(0), Vec2(1), Vec4(1), "Framed");
    // Stretched whole, the picture would grow 6 times in width and 2 times in height, making each
    // corner 60 x 20. Sliced, the corners stay 10 x 10, so (15, 5) and (5, 15) must already be
    // blue.
    const Screenshot shot = Draw(240, 80);
    Keep(shot, "nine_slice");
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 5}, {234, 5}, {5, 74}, {234, 74}}) {
        EXPECT_TRUE(Near(shot.Pixel(x, y), kRed))
            << "corner at " << x << ", " << y << ": " << Show(shot.Pixel(x, y));
    }
    for (const auto& [x, y] :
         std::vector<std::pair<int, int>>{{15, 5}, {224, 74}, {5, 15}, {120, 40}, {120, 5}}) {
        EXPECT_TRUE(Near(shot.Pixel(x, y), kBlue))
            << "edge or middle at " << x << ", " << y << ": " << Show(shot.Pixel(x, y));
    }

    // Borders that meet (a pill): the middle stretches the line they meet at
    // instead of leaving a gap.
    WritePicture("Pill", R"({"size": [40, 20], "border": 10, "shapes": [
        {"type": "rect", "rect": [0, 0, 40, 20], "radius": 10, "fill": "#ffffff"}]})");
    scene.Destroy(canvas);
    engine.Frame(1.0 / 60);
    AddImage(AddCanvas("Bars"), "Bar", Vec2(0), Vec2(1), kGreen, "Pill");
    // The two 10 pixel borders use up the picture's whole height of 20, leaving a middle strip of
    // no height. At a height of 31 the rows 10 to 20 have to be filled from that strip, and column
    // 100 lies between the rounded ends.
    const Screenshot bar = Draw(200, 31);
    for (int y = 2; y < 29; ++y) {
        EXPECT_TRUE(Near(bar.Pixel(100, y), kGreen)) << "the middle of the pill is open at y " << y;
    }
}

TEST_F(CanvasRendererTest, ABadPictureIsLoggedOnceAndDrawnMagenta) {
    WritePicture("Broken", R"({"size": [10, 10], "shapes": [{"type": "blob"}]})");
    GameObject* canvas = AddCanvas("Canvas");
    AddImage(canvas, "Left", Vec2(0), Vec2(0.5f, 1), kGreen, "Broken");
    AddImage(canvas, "Right", Vec2(0.5f, 0), Vec2(1), kGreen, "NoSuchPicture");
    Screenshot shot;
    for (int frame = 0; frame < 3; ++frame) {
        shot = Draw(100, 50);
    }
    // Magenta replaces the widget's green instead of being tinted by it; a tint would leave these
    // pixels black.
    EXPECT_TRUE(Near(shot.Pixel(25, 25), Vec4(1, 0, 1, 1))) << Show(shot.Pixel(25, 25));
    EXPECT_TRUE(Near(shot.Pixel(75, 25), Vec4(1, 0, 1, 1))) << Show(shot.Pixel(75, 25));
    // Two bad pictures over three frames give two errors, not six. The indices below count
    // captured lines of every level, so they also need these errors to be the first lines logged,
    // in the order the widgets are drawn.
    ASSERT_EQ(Errors(), 2);
    EXPECT_EQ(engine.GetLog().Captured()[0].text.find("picture \"Broken\""), 0u)
        << engine.GetLog().Captured()[0].text;
    EXPECT_THAT(engine.GetLog().Captured()[0].text, ::testing::HasSubstr("/shapes/0/type"));
    EXPECT_THAT(engine.GetLog().Captured()[1].text, ::testing::HasSubstr("no picture \"NoSuchPicture\""));
}

TEST_F(CanvasRendererTest, PressedButtonsAndTransformEffectsChangeOnlyTheLook) {
    GameObject* canvas = AddCanvas("Canvas");
    Image* image = AddImage(canvas, "Button", Vec2(0.25f), Vec2(0.75f), Vec4(0.5f, 1.0f, 0.5f, 1.0f));
    auto* button = image->GetGameObject().AddComponent<Button>();
    engine.SetScreenSize(Vec2(200, 200));
    const UiRect rect = image->GetGameObject().GetComponent<Widget>()->ScreenRect();

    const Screenshot normal = Draw(200, 200);
    button->SetPressed(true);
    const Screenshot pressed = Draw(200, 200);
    Keep(pressed, "pressed");
    const glm::u8vec4 before = normal.Pixel(100, 100);
    const glm::u8vec4 after = pressed.Pixel(100, 100);
    EXPECT_LT(after.g, before.g) << "a pressed button is not darker";
    EXPECT_GT(after.g, before.g / 2) << "a pressed button is far too dark";
    // One pixel in from the edge: covered normally, uncovered once shrunk.
    const int edgeX = static_cast<int>(rect.min.x) + 1;
    EXPECT_FALSE(Near(normal.Pixel(edgeX, 100), kBlack));
    EXPECT_TRUE(Near(pressed.Pixel(edgeX, 100), kBlack)) << "a pressed button is not smaller";
    button->SetInteractable(false);
    // The button is still held pressed here, yet must match the normal colour exactly: losing
    // interactability overrides the pressed look.
    EXPECT_EQ(Draw(200, 200).Pixel(100, 100), before) << "a button that cannot be pressed looks pressed";
    button->SetInteractable(true);
    button->SetPressed(false);

    // A punch (scale about the pivot) and a quarter turn reach past the
    // laid-out rectangle; the rectangle itself stays where it was.
    Transform& t = image->GetGameObject().GetTransform();
    // The widget is laid out over x 50 to 150. Scaled by 1.5 about its centre it reaches 25 to
    // 175, so the probe at x 30 is covered only if the scale takes effect.
    t.SetLocalScale(Vec3(1.5f, 1.0f, 1.0f));
    EXPECT_FALSE(Near(Draw(200, 200).Pixel(30, 100), kBlack)) << "the scale does not show";
    t.SetLocalScale(Vec3(1.0f));
    image->GetGameObject().GetComponent<Widget>()->sizeDelta = Vec2(0, -60);  // a wide, low bar
    // The bar is 100 x 40 lying down, over y 80 to 120. Turned, it covers x 80 to 120 and y 50 to
    // 150, which takes in (100, 60) and leaves (60, 100) bare. The 30 pixel shift of the rectangle
    // checked at the end comes from the smaller sizeDelta, not from the turn.
    t.SetLocalEulerAngles(Vec3(0, 0, 90));
    const Screenshot turned = Draw(200, 200);
    EXPECT_FALSE(Near(turned.Pixel(100, 60), kBlack)) << "the turn does not show";
    EXPECT_TRUE(Near(turned.Pixel(60, 100), kBlack)) << "the bar is still lying down";
    EXPECT_EQ(image->GetGameObject().GetComponent<Widget>()->ScreenRect().min, rect.min + Vec2(0, 30));
}

// The scope: a square picture over the whole screen, its surround solid.
TEST_F(CanvasRendererTest, AScreenWideSolidSurroundLeavesTheWorldOnlyThePictureToShowIn) {
    WritePicture("Scope", R"({"size": [100, 100], "fit": "contain", "surround": "#000000",
        "shapes": [{"type": "circle", "center": [50, 50], "radius": 50, "fill": "#00000040"}]})");
    WritePicture("SeeThrough", R"({"size": [100, 100], "fit": "contain", "surround": "#000000c0",
        "shapes": [{"type": "circle", "center": [50, 50], "radius": 50, "fill": "#00000040"}]})");
    WritePicture("Plain", kWhiteSquare);
    GameObject* canvas = AddCanvas("Canvas");
    Image* scope = AddImage(canvas, "Scope", Vec2(0), Vec2(1), Vec4(1), "Scope");
    Widget& widget = *scope->GetGameObject().GetComponent<Widget>();
    engine.SetScreenSize(Vec2(200, 100));

    // Each case applies one change and names the rectangle OpenView should give, or nullopt when
    // the world could show outside the picture. The framebuffer defaults to the layout size.
    struct Case {
        const char* what;
        std::function<void()> change;
        std::optional<PixelRect> open;
        Vec2 framebuffer{200, 100};
    };
    // Fitting the 100 x 100 picture inside 200 x 100 keeps it at full height and centres it,
    // leaving 50 pixels of surround at each side. Doubling the framebuffer doubles all four
    // numbers.
    const std::optional<PixelRect> middle = PixelRect{50, 0, 100, 100};
    const Case cases[] = {
        {"the scope over the screen", [] {}, middle},
        {"on a framebuffer twice the layout", [] {}, PixelRect{100, 0, 200, 200}, Vec2(400, 200)},
        {"faded in, not yet solid", [&] { scope->color.a = 0.5f; }, std::nullopt},
        {"a see-through surround", [&] { scope->picture = "SeeThrough"; }, std::nullopt},
        {"no surround", [&] { scope->picture = "Plain"; }, std::nullopt},
        {"over half the screen only", [&] { widget.anchorMax = Vec2(0.5f, 1.0f); }, std::nullopt},
        {"punched bigger", [&] { scope->GetGameObject().GetTransform().SetLocalScale(Vec3(1.2f)); },
         std::nullopt},
        {"hidden", [&] { scope->GetGameObject().SetActive(false); }, std::nullopt},
        {"its image off", [&] { scope->SetEnabled(false); }, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const std::optional<PixelRect> open = renderer->OpenView(scene, resources, c.framebuffer);
        EXPECT_EQ(open.has_value(), c.open.has_value());
        // Both must hold a value before they are dereferenced; a mismatch has already been
        // reported by the line above, and the loop goes on to the next case.
        if (open && c.open) {
            EXPECT_EQ(*open, *c.open)
                << open->x << "," << open->y << " " << open->width << "x" << open->height;
        }
        // Puts back everything the cases touch, so that each starts from the full-screen scope. A
        // new case that changes another property needs its reset added here.
        scope->color = Vec4(1);
        scope->picture = "Scope";
        widget.anchorMax = Vec2(1);
        scope->GetGameObject().GetTransform().SetLocalScale(Vec3(1));
        scope->GetGameObject().SetActive(true);
        scope->SetEnabled(true);
    }
    // A taller screen: the square sits across the middle, top to bottom cut.
    engine.SetScreenSize(Vec2(100, 300));
    // At 100 x 300 the width limits the square to 100, and (300 - 100) / 2 puts it at y 100. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(renderer->OpenView(scene, resources, Vec2(100, 300)), (PixelRect{0, 100, 100, 100}));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(CanvasRendererTest, ReusesTexturesAndBatchesAndFreesWhatIsNoLongerShown) {
    WritePicture("White", kWhiteSquare);
    GameObject* canvas = AddCanvas("Canvas");
    for (int i = 0; i < 10; ++i) {
        const float x = static_cast<float>(i) / 10.0f;
        AddImage(canvas, "Plain" + std::to_string(i), Vec2(x, 0), Vec2(x + 0.1f, 0.5f), kRed);
        AddImage(canvas, "Picture" + std::to_string(i), Vec2(x, 0.5f), Vec2(x + 0.1f, 1), kGreen, "White");
    }
    auto* text = AddWidget(canvas, "Counter", Vec2(0), Vec2(1))->AddComponent<Text>();
    text->text = "3";

    Draw(400, 100);
    const CanvasRenderer::Stats first = renderer->LastStats();
    // Ten widgets show the same picture at the same 40 x 50 size and share one texture; the flat
    // red ones need none. With the text that makes two.
    EXPECT_EQ(first.rasterized, 2u) << "one picture size and one text";
    EXPECT_LE(first.drawCalls, 3u) << "flat parts of every widget share one run";
    Draw(400, 100);
    EXPECT_EQ(renderer->LastStats().rasterized, 0u) << "an unchanged screen rasterises again";
    EXPECT_EQ(renderer->LastStats().textures, 2u);

    // A counting timer: each new text is one more texture for a while, and
    // the old ones go once unused for long enough.
    for (int frame = 0; frame < 200; ++frame) {
        // The text changes every 50 frames, giving "0" to "3" in turn.
        text->text = std::to_string(frame / 50);
        Draw(40, 10);
    }
    // Four texts and at least one size of the picture would make five textures if none were freed,
    // so a limit of 4 holds only when unused ones go.
    EXPECT_LE(renderer->LastStats().textures, 4u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(CanvasRendererTest, HiddenPicturesAreReadyBeforeTheyShow) {
    WritePicture("Scope", kWhiteSquare);
    WritePicture("Blood", kWhiteSquare);
    GameObject* canvas = AddCanvas("Canvas");
    Image* scope = AddImage(canvas, "ScopeOverlay", Vec2(0), Vec2(1), kGreen, "Scope");
    AddImage(canvas, "BloodOverlay", Vec2(0), Vec2(0.5f), kRed, "Blood")->GetGameObject().SetActive(false);
    scope->GetGameObject().SetActive(false);

    std::vector<std::size_t> rasterized;
    for (int frame = 0; frame < 200; ++frame) {
        Draw(64, 64);
        rasterized.push_back(renderer->LastStats().rasterized);
    }
    // Preparing is spread out: two hidden pictures take two frames, one each, and the third frame
    // has nothing left to do.
    EXPECT_EQ(rasterized[0], 1u) << "one hidden picture a frame";
    EXPECT_EQ(rasterized[1], 1u);
    EXPECT_EQ(rasterized[2], 0u);
    // The run is as long as the one in the timer test above, where unused textures are freed, so
    // these two must be kept alive by their inactive widgets.
    EXPECT_EQ(renderer->LastStats().textures, 2u) << "hidden pictures are kept while their widgets exist";
    EXPECT_EQ(renderer->LastStats().drawCalls, 0u);

    scope->GetGameObject().SetActive(true);
    const Screenshot shot = Draw(64, 64);
    // The screen size is the same as in the hidden frames, so the texture prepared then fits and
    // nothing is rasterised on the frame the widget appears.
    EXPECT_EQ(renderer->LastStats().rasterized, 0u) << "the picture was not ready when shown";
    EXPECT_TRUE(Near(shot.Pixel(32, 32), kGreen));
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
