#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiComponents.h"
#include "platform/ui/Widget.h"

using namespace platform;

namespace {

class GraphicTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterUiComponents(); }

    // The captured trace events of one kind, without the frame and time stamps.
    std::vector<nlohmann::json> Events(const std::string& kind) {
        std::vector<nlohmann::json> events;
        for (const std::string& line : engine.GetTrace().Captured()) {
            nlohmann::json event = nlohmann::json::parse(line);
            if (event["k"] == kind) {
                event.erase("f");
                event.erase("t");
                events.push_back(event);
            }
        }
        return events;
    }

    Engine engine;
    Scene& scene = engine.ActiveScene();
};

TEST_F(GraphicTest, FillAmountAndAlphaStayWithinZeroAndOne) {
    struct Case {
        float set;
        float kept;
    };
    const Case cases[] = {
        {-0.5f, 0.0f},
        {0.0f, 0.0f},
        {0.25f, 0.25f},
        {1.0f, 1.0f},
        {1.5f, 1.0f},
        {std::numeric_limits<float>::infinity(), 1.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    auto* image = scene.CreateObject("Bar")->AddComponent<Image>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.set);
        image->SetFillAmount(c.set);
        EXPECT_EQ(image->FillAmount(), c.kept);
        image->SetAlpha(c.set);
        EXPECT_EQ(image->Alpha(), c.kept);
        EXPECT_EQ(image->Color().r, 1.0f);  // alpha alone changes
    }
}

TEST_F(GraphicTest, FillAmountFromDataIsClampedToo) {
    Resources resources("/nonexistent");
    ObjectBuilder(scene, resources)
        .LoadScene(nlohmann::json::parse(R"({"format": 1, "objects": [
            {"name": "Over", "components": [{"type": "Image", "fields": {"fillAmount": 2.5, "picture": "bar"}}]},
            {"name": "Under", "components": [{"type": "Image", "fields": {"fillAmount": -1}}]}]})"),
                   "hud.json");
    EXPECT_EQ(scene.Find("Over")->GetComponent<Image>()->FillAmount(), 1.0f);
    EXPECT_EQ(scene.Find("Over")->GetComponent<Image>()->Picture(), "bar");
    EXPECT_EQ(scene.Find("Under")->GetComponent<Image>()->FillAmount(), 0.0f);
}

TEST_F(GraphicTest, FillMethodAndAlignmentReadFromDataByName) {
    Resources resources("/nonexistent");
    ObjectBuilder(scene, resources)
        .LoadScene(nlohmann::json::parse(R"({"format": 1, "objects": [
            {"name": "Cover", "components": [{"type": "Image", "fields": {
                "fillMethod": "Vertical", "fillOrigin": 1, "fillClockwise": false}}]},
            {"name": "Plain", "components": [{"type": "Image"}, {"type": "Text"}]},
            {"name": "Score", "components": [{"type": "Text", "fields": {"alignment": "Right"}}]}]})"),
                   "hud.json");
    const Image* cover = scene.Find("Cover")->GetComponent<Image>();
    EXPECT_EQ(cover->fillMethod, Image::FillMethod::Vertical);
    EXPECT_EQ(cover->fillOrigin, 1);
    EXPECT_FALSE(cover->fillClockwise);
    const Image* plain = scene.Find("Plain")->GetComponent<Image>();
    EXPECT_EQ(plain->fillMethod, Image::FillMethod::Horizontal);
    EXPECT_EQ(plain->fillOrigin, 0);
    EXPECT_TRUE(plain->fillClockwise);
    EXPECT_EQ(scene.Find("Plain")->GetComponent<Text>()->GetAlignment(), Text::Alignment::Center);
    EXPECT_EQ(scene.Find("Score")->GetComponent<Text>()->GetAlignment(), Text::Alignment::Right);

    try {
        ObjectBuilder(scene, resources)
            .LoadScene(nlohmann::json::parse(R"({"format": 1, "objects": [
                {"name": "Bad", "components": [{"type": "Image", "fields": {"fillMethod": "Diagonal"}}]}]})"),
                       "bad.json");
        FAIL() << "an unknown fill method was taken";
    } catch (const DataError& e) {
        EXPECT_NE(std::string(e.what()).find("Horizontal, Vertical, Radial"), std::string::npos) << e.what();
    }
}

TEST_F(GraphicTest, EverySetTextIsTracedWithTheWidgetName) {
    engine.GetTrace().SetCapture(true);
    GameObject* object = scene.CreateObject("counterText");
    object->AddComponent<Widget>();
    auto* text = object->AddComponent<Text>();
    text->text = "5";  // a plain field write (what the loader does) is not traced
    text->SetText("4");
    text->SetText("4");
    text->SetText("");
    EXPECT_EQ(text->GetText(), "");
    const auto events = Events("text");
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0], nlohmann::json::parse(R"({"k": "text", "widget": "counterText", "text": "4"})"));
    EXPECT_EQ(events[1], events[0]);
    EXPECT_EQ(events[2]["text"], "");
    // Keys in the documented order after the stamps: f, t, k, widget, text.
    const std::string& line = engine.GetTrace().Captured().front();
    EXPECT_NE(line.find(R"("k":"text","widget":"counterText","text":"4"})"), std::string::npos) << line;
}

}  // namespace
