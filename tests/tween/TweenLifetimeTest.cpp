#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenRunner.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

using namespace platform;

namespace {

constexpr double kStep = 1.0 / 60.0;

class TweenLifetimeTest : public ::testing::Test {
protected:
    void Run(double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5); ++i) {
            engine.Frame(kStep);
        }
    }
    Engine engine;
    Scene& scene = engine.ActiveScene();
};

TEST_F(TweenLifetimeTest, DestroyingTheTargetEndsItsTweensUnrun) {
    GameObject* object = scene.CreateObject("target");
    auto* text = object->AddComponent<Text>();
    int completions = 0;
    TweenHandle punch = Tween::PunchScale(object->GetTransform(), Vec3(1.0f), 1.0f);
    punch.OnComplete([&] { ++completions; });
    TweenHandle fade = Tween::Fade(*text, 0.0f, 1.0f).OnComplete([&] { ++completions; });
    Run(0.2);
    ASSERT_TRUE(punch.IsActive());
    scene.Destroy(object);
    Run(0.1);
    EXPECT_EQ(scene.Find("target"), nullptr);
    // The handles outlive what they named and stay harmless.
    EXPECT_FALSE(punch.IsActive());
    EXPECT_FALSE(fade.IsActive());
    punch.Kill(true);
    fade.SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    Run(1.0);
    EXPECT_EQ(completions, 0);
    // Nor can a new tween be started on an object on its way out.
    GameObject* doomed = scene.CreateObject("doomed");
    scene.Destroy(doomed);
    EXPECT_FALSE(Tween::Move(doomed->GetTransform(), Vec3(1.0f), 1.0f).IsActive());
    Run(0.1);
}

TEST_F(TweenLifetimeTest, DestroyingTheTweenedComponentAloneEndsItsTween) {
    GameObject* object = scene.CreateObject("target");
    auto* image = object->AddComponent<Image>();
    TweenHandle fade = Tween::Fade(*image, 0.0f, 1.0f);
    Tween::MoveX(object->GetTransform(), 5.0f, 0.5f);
    Run(0.1);
    scene.Destroy(image);
    Run(0.6);
    EXPECT_FALSE(fade.IsActive());
    EXPECT_EQ(object->GetTransform().Position().x, 5.0f);  // the object's own tween went on
    EXPECT_EQ(object->GetComponent<TweenRunner>()->ActiveCount(), 0);
}

TEST_F(TweenLifetimeTest, HidingPausesAndShowingResumes) {
    GameObject* object = scene.CreateObject("target");
    auto* image = object->AddComponent<Image>();
    TweenHandle fade = Tween::Fade(*image, 0.0f, 1.0f).SetEase(Ease::Linear);
    Run(0.5);
    const float paused = image->Alpha();
    object->SetActive(false);
    Run(2.0);
    EXPECT_EQ(image->Alpha(), paused);
    EXPECT_TRUE(fade.IsActive());
    object->SetActive(true);
    Run(0.55);
    EXPECT_EQ(image->Alpha(), 0.0f);
    EXPECT_FALSE(fade.IsActive());
}

TEST_F(TweenLifetimeTest, KillStopsWhereItIsOrJumpsToTheEnd) {
    GameObject* object = scene.CreateObject("target");
    Transform& t = object->GetTransform();
    int completions = 0;
    TweenHandle plain = Tween::MoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
    TweenHandle finished = Tween::MoveY(t, 4.0f, 1.0f).OnComplete([&] { ++completions; });
    Run(0.5);
    plain.Kill();
    finished.Kill(true);
    const float stoppedAt = t.Position().x;
    EXPECT_NEAR(stoppedAt, 5.0f, 0.1f);
    EXPECT_EQ(t.Position().y, 4.0f);
    EXPECT_EQ(completions, 1);
    Run(1.0);
    EXPECT_EQ(t.Position().x, stoppedAt);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenLifetimeTest, CompletionMayChainATweenOnTheSameObject) {
    GameObject* object = scene.CreateObject("target");
    Transform& t = object->GetTransform();
    float atTurn = -1.0f;
    Tween::MoveX(t, 1.0f, 0.2f).OnComplete([&t, &atTurn] {
        atTurn = t.Position().x;
        Tween::MoveX(t, 0.0f, 0.2f);
    });
    Run(0.3);
    EXPECT_EQ(atTurn, 1.0f);
    EXPECT_LT(t.Position().x, 1.0f);  // already on its way back
    Run(0.2);
    EXPECT_EQ(t.Position().x, 0.0f);
    Tween::KillAll(*object);
    EXPECT_EQ(object->GetComponent<TweenRunner>()->ActiveCount(), 0);
}

}  // namespace
