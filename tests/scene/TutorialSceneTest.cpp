// The tutorial scene as shipped: its red-light panel holds the race still,
// leaves the runners in sight, and lets the game go on only from its control.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GameRun.h"
#include "contestants/NpcTutorial.h"
#include "level/GameManagerTutorial.h"
#include "level/TutorialManager.h"
#include "platform/core/Camera.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/TargetMarkers.h"

namespace {

using scene_test::GameRun;

constexpr int kTutorialScene = 2;

struct Tutorial {
    explicit Tutorial(int width = 1280, int height = 720)
        : Tutorial(GameRun::Setup{.startScene = kTutorialScene, .width = width, .height = height}) {}
    explicit Tutorial(const GameRun::Setup& setup) : run(setup) {
        run.Frames(1);
        overlay = run.Scene().FindObjectOfType<game::TutorialManager>();
        manager = game::GameManagerTutorial::Instance.Get();
        for (int i = 1; i <= 5; ++i) {
            platform::GameObject* runner = run.Object("Runner " + std::to_string(i));
            runners.push_back(runner != nullptr ? runner->GetComponent<game::NpcTutorial>() : nullptr);
        }
    }
    // Frames until the teaching panel comes up (the first red after a green).
    bool UntilPanel() {
        for (int frame = 0; frame < 60 * 20 && !overlay->PanelUp(); ++frame) {
            run.Frames(1);
        }
        run.Frames(1);  // the first paused frame
        return overlay->PanelUp() && run.engine->Paused();
    }
    std::vector<platform::Vec3> Positions() const {
        std::vector<platform::Vec3> positions;
        for (const game::NpcTutorial* npc : runners) {
            positions.push_back(npc->GetTransform().Position());
        }
        return positions;
    }
    platform::GameObject* Card() { return run.Object("RuleCard"); }

    GameRun run;
    game::TutorialManager* overlay = nullptr;
    game::GameManagerTutorial* manager = nullptr;
    std::vector<game::NpcTutorial*> runners;
};

TEST(TutorialSceneTest, TheRedLightPanelHoldsEverythingStillUntilItsControlIsTapped) {
    Tutorial tutorial;
    ASSERT_NE(tutorial.overlay, nullptr);
    ASSERT_NE(tutorial.manager, nullptr);
    ASSERT_EQ(tutorial.runners.size(), 5u);
    ASSERT_TRUE(tutorial.UntilPanel());
    ASSERT_TRUE(tutorial.Card()->ActiveInHierarchy());
    const std::vector<platform::Vec3> before = tutorial.Positions();
    const double time = tutorial.run.engine->GetTime().GameTime();
    const float counter = tutorial.manager->LightCounter();
    // Ten seconds of frames: more than a light phase and a marked runner's run.
    tutorial.run.Frames(600);
    EXPECT_EQ(tutorial.Positions(), before);
    EXPECT_EQ(tutorial.run.engine->GetTime().GameTime(), time);
    EXPECT_EQ(tutorial.manager->LightCounter(), counter);
    EXPECT_EQ(tutorial.manager->CurrentLight(), game::LightState::Red);
    EXPECT_EQ(tutorial.manager->CurrentState(), game::GameState::Play);

    tutorial.run.Tap("ContinueBtn");
    EXPECT_FALSE(tutorial.overlay->PanelUp());
    EXPECT_FALSE(tutorial.Card()->ActiveInHierarchy());
    tutorial.run.Frames(120);
    EXPECT_FALSE(tutorial.run.engine->Paused());
    EXPECT_GT(tutorial.run.engine->GetTime().GameTime(), time + 1.9);
    // Whoever moved on red is on the run now.
    EXPECT_NE(tutorial.Positions(), before);
    // It never comes back.
    tutorial.run.Seconds(8);
    EXPECT_FALSE(tutorial.overlay->PanelUp());
}

TEST(TutorialSceneTest, ThePanelLeavesEveryRunnerInSight) {
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{800, 480}}) {
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        Tutorial tutorial(width, height);
        ASSERT_TRUE(tutorial.UntilPanel());
        const platform::UiRect card = tutorial.Card()->GetComponent<platform::Widget>()->ScreenRect();
        const platform::Camera* camera = platform::Camera::Main(tutorial.run.Scene());
        ASSERT_NE(camera, nullptr);
        for (const game::NpcTutorial* npc : tutorial.runners) {
            // Feet and head, a little above.
            for (const float up : {0.0f, 2.0f}) {
                const platform::Vec3 world = npc->GetTransform().Position() + platform::Vec3(0, up, 0);
                const platform::Vec3 viewport = camera->WorldToViewportPoint(world);
                const platform::Vec2 screen(viewport.x * static_cast<float>(width),
                                            viewport.y * static_cast<float>(height));
                EXPECT_GT(viewport.x, 0.0f);
                EXPECT_LT(viewport.x, 1.0f);
                EXPECT_GT(viewport.y, 0.0f);
                EXPECT_LT(viewport.y, 1.0f);
                EXPECT_FALSE(card.Contains(screen))
                    << npc->GetGameObject().Name() << " at " << screen.x << "," << screen.y;
            }
        }
    }
}

TEST(TutorialSceneTest, AScopeHeldWhenThePanelCameUpDoesNotFireOnTheReleaseThatClosesIt) {
    Tutorial tutorial;
    auto* input = tutorial.run.engine->GetSystem<platform::Input>();
    // Pressed in the middle of the course, where the runners are, and held
    // into the red light.
    tutorial.run.Frames(30);
    input->PointerDown(platform::Vec2(640, 380));
    ASSERT_TRUE(tutorial.UntilPanel());
    input->PointerUp();
    tutorial.run.Frames(2);
    tutorial.run.Tap("ContinueBtn");
    tutorial.run.Frames(2);
    // A single-shot rifle that fires keeps touch off until its reload.
    EXPECT_EQ(tutorial.manager->CurrentTouchState(), game::TouchState::TouchEnabled);
    tutorial.run.Frames(30);
    EXPECT_FALSE(tutorial.manager->Ended());
    EXPECT_EQ(tutorial.manager->CurrentState(), game::GameState::Play);
    for (const game::NpcTutorial* npc : tutorial.runners) {
        EXPECT_FALSE(npc->IsDead()) << npc->GetGameObject().Name();
    }
}

TEST(TutorialSceneTest, TheAimHintIsWordedForThePointerTheMachineHas) {
    struct Case {
        bool touchScreen;
        const char* words;
        const char* picture;
    };
    for (const auto& [touchScreen, words, picture] :
         {Case{true, "Drag to aim. Press to scope in, release to fire.", "TutorialHand"},
          Case{false, "Move the mouse to look. Hold the left button to scope in, release to fire.",
               "TutorialMouse"}}) {
        SCOPED_TRACE(touchScreen ? "touch screen" : "mouse");
        Tutorial tutorial(GameRun::Setup{.startScene = kTutorialScene, .touchScreen = touchScreen});
        platform::GameObject* hint = tutorial.run.Object("AimHint");
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->ActiveInHierarchy());
        const platform::Transform* labelObject = hint->GetTransform().Find("Label");
        ASSERT_NE(labelObject, nullptr);
        const auto* label = labelObject->GetGameObject().GetComponent<platform::Text>();
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->GetText(), words);
        EXPECT_EQ(hint->GetComponent<platform::Image>()->Picture(), picture);
    }
}

TEST(TutorialSceneTest, TheRunnerWhoMovedOnRedIsMarkedOnScreen) {
    Tutorial tutorial;
    auto* markers = tutorial.run.Scene().FindObjectOfType<game::TargetMarkers>(true);
    ASSERT_NE(markers, nullptr);
    ASSERT_TRUE(tutorial.UntilPanel());
    tutorial.run.Tap("ContinueBtn");
    for (int frame = 0; frame < 60 * 5 && markers->TrackedNames().empty(); ++frame) {
        tutorial.run.Frames(1);
    }
    tutorial.run.Frames(1);
    ASSERT_EQ(markers->TrackedNames().size(), 1u);
    // In the tower's view from the start: a mark over its head, no arrow.
    EXPECT_EQ(markers->MarkersShown(), 1);
    EXPECT_EQ(markers->ArrowsShown(), 0);
}

}  // namespace
