#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ObjectCloner.h"
#include "support/Recorder.h"

using namespace platform;
using testing_support::Recorder;

namespace {

TEST(ObjectCloner, ACopyHasTheOriginalsObjectsValuesAndPosesButNoneOfItsReferences) {
    ComponentRegistry::Instance().Register<Recorder>();
    Engine engine;
    Scene& scene = engine.ActiveScene();
    GameObject* holder = scene.CreateObject("Holder");
    GameObject* rocket = scene.CreateObject("Rocket", holder);
    rocket->SetTag("RpgHead");
    rocket->SetLayer(8);
    rocket->GetTransform().SetLocalScale(Vec3(25.0f));
    rocket->GetTransform().SetLocalPosition(Vec3(0.0f, 0.5f, 1.0f));
    auto* original = rocket->AddComponent<Recorder>();
    original->label = "rocket";
    original->other = holder;
    GameObject* flame = scene.CreateObject("Flame", rocket);
    flame->SetActive(false);
    flame->AddComponent<Recorder>()->label = "flame";
    Recorder::Journal().clear();

    GameObject* copy = CloneObject(*rocket, holder, Vec3(3.0f, 0.0f, 0.0f), IdentityQuat());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, rocket);
    EXPECT_EQ(copy->Name(), "Rocket");
    EXPECT_EQ(copy->Tag(), "RpgHead");
    EXPECT_EQ(copy->Layer(), 8);
    EXPECT_EQ(copy->GetTransform().Parent(), &holder->GetTransform());
    EXPECT_EQ(copy->GetTransform().LocalScale(), Vec3(25.0f));
    EXPECT_NEAR(glm::distance(copy->GetTransform().Position(), Vec3(3.0f, 0.0f, 0.0f)), 0.0f, 1e-5f);
    auto* copied = copy->GetComponent<Recorder>();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->label, "rocket");
    EXPECT_EQ(copied->other.Get(), nullptr);
    ASSERT_EQ(copy->GetTransform().ChildCount(), 1);
    GameObject& copiedFlame = copy->GetTransform().GetChild(0)->GetGameObject();
    EXPECT_FALSE(copiedFlame.ActiveSelf());
    EXPECT_EQ(copiedFlame.GetComponent<Recorder>()->label, "flame");
    // Woken as a template copy would be; the hidden child only wakes.
    EXPECT_EQ(Recorder::Journal(),
              (std::vector<std::string>{"rocket.Awake", "rocket.OnEnable", "flame.Awake"}));
    // The original is untouched.
    EXPECT_EQ(original->other.Get(), holder);
    EXPECT_EQ(rocket->GetTransform().ChildCount(), 1);
}

}  // namespace
