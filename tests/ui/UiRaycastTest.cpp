#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRaycast.h"
#include "platform/ui/Widget.h"

using namespace platform;

namespace {

// Every widget below covers the middle of an 800 x 600 screen, so only the
// ordering and filtering rules decide what a tap at the centre hits.
class UiRaycastTest : public ::testing::Test {
protected:
    void SetUp() override { engine.SetScreenSize({800.0f, 600.0f}); }

    GameObject* MakeCanvas(const char* name, int sortOrder) {
        GameObject* object = scene.CreateObject(name);
        object->AddComponent<Canvas>()->sortOrder = sortOrder;
        return object;
    }
    // A 200 x 200 widget at the centre of its parent, with an Image unless told otherwise.
    GameObject* Box(const char* name, GameObject* parent, bool image = true) {
        GameObject* object = scene.CreateObject(name, parent);
        object->AddComponent<Widget>()->sizeDelta = {200.0f, 200.0f};
        if (image) {
            object->AddComponent<Image>();
        }
        return object;
    }
    std::vector<std::string> HitNames(Vec2 point = {400.0f, 300.0f}) {
        std::vector<std::string> names;
        for (Widget* w : UiRaycast(scene, point)) {
            names.push_back(w->Name());
        }
        return names;
    }

    Engine engine;
    Scene& scene = engine.ActiveScene();
};

TEST_F(UiRaycastTest, FrontMostFirstAcrossSiblingsDepthAndCanvases) {
    // Created first, but its higher sort order puts it in front of Back.
    GameObject* front = MakeCanvas("Front", 5);
    GameObject* back = MakeCanvas("Back", 0);
    GameObject* panel = Box("Panel", back);
    GameObject* first = Box("First", panel);
    Box("FirstChild", first);
    Box("Second", panel);
    Box("Popup", front);
    EXPECT_EQ(HitNames(), (std::vector<std::string>{"Popup", "Second", "FirstChild", "First", "Panel"}));

    // An explicit sibling order beats the order of creation.
    first->GetComponent<Widget>()->order = 1;
    EXPECT_EQ(HitNames(), (std::vector<std::string>{"Popup", "FirstChild", "First", "Second", "Panel"}));

    // Equal sort orders fall back to scene order: the later canvas is in front.
    front->GetComponent<Canvas>()->sortOrder = 0;
    EXPECT_EQ(HitNames().front(), "FirstChild");

    // The draw order is the same list, back to front.
    std::vector<std::string> drawn;
    for (Widget* w : UiDrawOrder(scene)) {
        drawn.push_back(w->Name());
    }
    EXPECT_EQ(drawn,
              (std::vector<std::string>{"Front", "Popup", "Back", "Panel", "Second", "First", "FirstChild"}));
}

TEST_F(UiRaycastTest, HiddenDisabledAndRayBlindWidgetsAreSkipped) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* hiddenParent = Box("HiddenParent", canvas);
    Box("UnderHidden", hiddenParent);
    hiddenParent->SetActive(false);
    Box("Plain", canvas, false);  // a bare Widget takes no rays
    GameObject* hitArea = Box("HitArea", canvas, false);
    hitArea->GetComponent<Widget>()->raycastTarget = true;
    GameObject* decor = Box("Decor", canvas);
    decor->GetComponent<Image>()->raycastTarget = false;
    GameObject* label = Box("Label", canvas, false);
    label->AddComponent<Text>();
    GameObject* off = Box("DisabledImage", canvas);
    off->GetComponent<Image>()->SetEnabled(false);
    GameObject* offWidget = Box("DisabledWidget", canvas);
    offWidget->GetComponent<Widget>()->SetEnabled(false);
    Box("ChildOfDisabledWidget", offWidget);
    GameObject* faded = Box("Transparent", canvas);
    faded->GetComponent<Image>()->SetAlpha(0.0f);  // invisible still catches taps

    EXPECT_EQ(HitNames(),
              (std::vector<std::string>{"Transparent", "ChildOfDisabledWidget", "Label", "HitArea"}));
    // Widgets under no canvas are not drawn, so nothing can tap them.
    Box("Loose", nullptr);
    EXPECT_EQ(HitNames().size(), 4u);
    // A point outside every rectangle hits nothing.
    EXPECT_TRUE(HitNames({10.0f, 10.0f}).empty());
}

TEST_F(UiRaycastTest, HitTestUsesTheNestedRectangles) {
    GameObject* canvas = MakeCanvas("Canvas", 0);
    GameObject* corner = Box("Corner", canvas);
    auto* w = corner->GetComponent<Widget>();
    w->anchorMin = w->anchorMax = w->pivot = {1.0f, 1.0f};  // top-right 200 x 200
    GameObject* inner = Box("Inner", corner);
    auto* iw = inner->GetComponent<Widget>();
    iw->anchorMin = iw->anchorMax = iw->pivot = {0.0f, 0.0f};  // its bottom-left quarter
    iw->sizeDelta = {100.0f, 100.0f};

    struct Case {
        Vec2 point;
        std::vector<std::string> hits;
    };
    const Case cases[] = {
        {{650.0f, 450.0f}, {"Inner", "Corner"}},
        {{750.0f, 550.0f}, {"Corner"}},
        {{600.0f, 400.0f}, {"Inner", "Corner"}},  // the lower-left edges belong to the rectangle
        {{800.0f, 600.0f}, {}},                   // the upper-right ones do not
        {{599.0f, 450.0f}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        EXPECT_EQ(HitNames(c.point), c.hits);
    }
}

}  // namespace
