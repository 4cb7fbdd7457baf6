// The in-world labels: one live label of each kind, the head pop-up at most
// once a scene, and the kill label rising to height 5 whatever its start.

#include <gtest/gtest.h>

#include "contestants/InWorldHeadPopUp.h"
#include "contestants/InWorldKillUI.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace {

using platform::Vec3;

struct Labels {
    Labels() : scene(engine.ActiveScene()) {
        kill = scene.CreateObject("Kill")->AddComponent<game::InWorldKillUI>();
        kill->canvas = &kill->GetGameObject();
        kill->headShotText = kill->GetGameObject().AddComponent<platform::Text>();
        kill->displayTime = 1.0f;
        head = scene.CreateObject("Head")->AddComponent<game::InWorldHeadPopUp>();
        head->canvas = &head->GetGameObject();
        head->displayTime = 1.0f;
        engine.Frame(0.25);
    }
    void Step(double seconds) {
        for (double t = 0.0; t < seconds; t += 0.25) {
            engine.Frame(0.25);
        }
    }
    platform::Engine engine{1};
    platform::Scene& scene;
    game::InWorldKillUI* kill = nullptr;
    game::InWorldHeadPopUp* head = nullptr;
};

TEST(InWorldLabelTest, BothStartHiddenAndASecondOfAKindRemovesItself) {
    Labels labels;
    EXPECT_FALSE(labels.kill->GetGameObject().ActiveSelf());
    EXPECT_FALSE(labels.head->GetGameObject().ActiveSelf());
    platform::GameObject* second = labels.scene.CreateObject("Kill 2");
    second->AddComponent<game::InWorldKillUI>();
    labels.engine.Frame(0.25);
    EXPECT_EQ(labels.scene.Find("Kill 2"), nullptr);
    EXPECT_EQ(game::InWorldKillUI::Instance.Get(), labels.kill);
}

TEST(InWorldLabelTest, TheHeadPopUpShowsOnceAScene) {
    Labels labels;
    labels.head->ActivateHeadShotUI(Vec3(1, 2, 3));
    EXPECT_TRUE(labels.head->GetGameObject().ActiveSelf());
    EXPECT_EQ(labels.head->GetTransform().Position(), Vec3(1, 3, 3));
    labels.Step(1.5);
    EXPECT_FALSE(labels.head->GetGameObject().ActiveSelf());
    labels.head->ActivateHeadShotUI(Vec3(0, 0, 0));
    EXPECT_FALSE(labels.head->GetGameObject().ActiveSelf());
}

TEST(InWorldLabelTest, TheKillLabelRisesToHeightFiveFromAboveOrBelow) {
    for (float startY : {0.0f, 9.0f}) {
        SCOPED_TRACE(startY);
        Labels labels;
        labels.kill->ActivateHeadShotUI(Vec3(2, startY, -4));
        EXPECT_TRUE(labels.kill->Active());
        labels.Step(0.9);
        EXPECT_NEAR(labels.kill->GetTransform().Position().y, 5.0f, 0.2f);
        EXPECT_FLOAT_EQ(labels.kill->GetTransform().Position().x, 2.0f);
        labels.Step(0.5);
        EXPECT_FALSE(labels.kill->GetGameObject().ActiveSelf());
        EXPECT_FALSE(labels.kill->Active());
    }
}

}  // namespace
