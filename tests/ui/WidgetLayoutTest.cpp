#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Widget.h"

using namespace platform;

namespace {

void ExpectRect(const UiRect& actual, Vec2 min, Vec2 max) {
    EXPECT_FLOAT_EQ(actual.min.x, min.x);
    EXPECT_FLOAT_EQ(actual.min.y, min.y);
    EXPECT_FLOAT_EQ(actual.max.x, max.x);
    EXPECT_FLOAT_EQ(actual.max.y, max.y);
}

class WidgetLayoutTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.SetScreenSize({1000.0f, 500.0f});
        canvasObject = scene.CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
    }
    Widget* Add(const char* name, GameObject* parent) {
        return scene.CreateObject(name, parent)->AddComponent<Widget>();
    }

    Engine engine;
    Scene& scene = engine.ActiveScene();
    GameObject* canvasObject = nullptr;
    Canvas* canvas = nullptr;
};

struct LayoutCase {
    const char* what;
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    Vec2 min, max;
};

TEST_F(WidgetLayoutTest, AnchorsPivotPositionAndSizeGiveTheRectangle) {
    const LayoutCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 50}, {450, 225}, {550, 275}},
        {"pinned bottom-left, pivot at its corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {10, 20},
         {110, 70}},
        {"pinned top-right, pivot at its corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {890, 430},
         {990, 480}},
        {"stretched with a margin", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, {20, 10}, {980, 490}},
        {"stretched across, pinned to the top",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {0, -5},
         {0, 60},
         {0, 435},
         {1000, 495}},
        {"pivot off centre moves the box, not the anchor",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.25f, 0.75f},
         {0, 0},
         {100, 40},
         {475, 220},
         {575, 260}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Widget* w = Add("w", canvasObject);
        w->anchorMin = c.anchorMin;
        w->anchorMax = c.anchorMax;
        w->pivot = c.pivot;
        w->anchoredPosition = c.anchoredPosition;
        w->sizeDelta = c.sizeDelta;
        ExpectRect(w->ScreenRect(), c.min, c.max);
    }
}

TEST_F(WidgetLayoutTest, NestedWidgetsLayOutInsideTheirParentsRectangle) {
    // A panel on the right half with a 10 px margin, a header along its top,
    // and a button pinned to the header's right end.
    Widget* panel = Add("Panel", canvasObject);
    panel->anchorMin = {0.5f, 0.0f};
    panel->anchorMax = {1.0f, 1.0f};
    panel->sizeDelta = {-20.0f, -20.0f};
    Widget* header = Add("Header", &panel->GetGameObject());
    header->anchorMin = {0.0f, 1.0f};
    header->anchorMax = {1.0f, 1.0f};
    header->pivot = {0.5f, 1.0f};
    header->sizeDelta = {0.0f, 80.0f};
    // An object without a widget between them lends no rectangle of its own.
    GameObject* group = scene.CreateObject("Group", &header->GetGameObject());
    Widget* close = Add("Close", group);
    close->anchorMin = close->anchorMax = {1.0f, 0.5f};
    close->pivot = {1.0f, 0.5f};
    close->anchoredPosition = {-5.0f, 0.0f};
    close->sizeDelta = {40.0f, 40.0f};

    ExpectRect(panel->ScreenRect(), {510, 10}, {990, 490});
    ExpectRect(header->ScreenRect(), {510, 410}, {990, 490});
    ExpectRect(close->ScreenRect(), {945, 430}, {985, 470});

    // Moving the parent moves the children with it.
    panel->anchoredPosition = {-100.0f, 0.0f};
    ExpectRect(close->ScreenRect(), {845, 430}, {885, 470});
}

TEST_F(WidgetLayoutTest, CanvasFillsTheScreenAndFollowsItsSize) {
    canvas->anchorMin = canvas->anchorMax = {0.5f, 0.5f};  // ignored at the root
    canvas->sizeDelta = {10.0f, 10.0f};
    Widget* full = Add("Full", canvasObject);
    full->anchorMin = {0.0f, 0.0f};
    full->anchorMax = {1.0f, 1.0f};
    full->sizeDelta = {0.0f, 0.0f};
    ExpectRect(canvas->ScreenRect(), {0, 0}, {1000, 500});
    engine.SetScreenSize({640.0f, 1136.0f});
    ExpectRect(full->ScreenRect(), {0, 0}, {640, 1136});
}

TEST_F(WidgetLayoutTest, ReferenceResolutionScalesPixelValues) {
    struct Case {
        Vec2 screen;
        float match;
        float scale;
    };
    canvas->referenceResolution = {500.0f, 250.0f};
    Widget* box = Add("Box", canvasObject);
    box->anchorMin = box->anchorMax = {0.0f, 0.0f};
    box->pivot = {0.0f, 0.0f};
    box->anchoredPosition = {10.0f, 10.0f};
    box->sizeDelta = {100.0f, 50.0f};
    const Case cases[] = {
        {{1000, 500}, 0.0f, 2.0f},   // both twice the reference
        {{1000, 1000}, 0.0f, 2.0f},  // follows the width
        {{1000, 1000}, 1.0f, 4.0f},  // follows the height
        {{1000, 125}, 0.5f, 1.0f},   // twice as wide, half as tall: the blend cancels out
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.match);
        engine.SetScreenSize(c.screen);
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(box->ScaleFactor(), c.scale, 1e-5f);
        const UiRect r = box->ScreenRect();
        EXPECT_NEAR(r.min.x, 10.0f * c.scale, 1e-3f);
        EXPECT_NEAR(r.Size().x, 100.0f * c.scale, 1e-3f);
        EXPECT_NEAR(r.Size().y, 50.0f * c.scale, 1e-3f);
    }
}

}  // namespace
