#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Widget.h"

using namespace platform;

namespace {

constexpr double kStep = 1.0 / 60.0;

// Starts a linear move from inside its first Update, as game code does.
class Starter : public Component {
public:
    FREEZESHOT_COMPONENT(Starter)
    void Update() override {
        if (!started) {
            started = true;
            Tween::MoveX(GetTransform(), 1.0f, 1.0f, TweenSpace::Local).SetEase(Ease::Linear);
        }
    }
    bool started = false;
};

class TweenShapeTest : public ::testing::Test {
protected:
    // Runs `seconds` of frames, calling `sample` after each.
    template <class F>
    void Run(double seconds, F&& sample) {
        const int frames = static_cast<int>(seconds / kStep + 0.5);
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kStep);
            sample();
        }
    }
    void Run(double seconds) {
        Run(seconds, [] {});
    }
    Transform& Make(const char* name = "t") { return scene.CreateObject(name)->GetTransform(); }

    Engine engine{7};
    Scene& scene = engine.ActiveScene();
};

TEST_F(TweenShapeTest, PunchSwingsPastRestAndSettlesExactlyOnIt) {
    struct Case {
        float elasticity;
        bool swingsBelowRest;
    };
    for (const Case c : {Case{1.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(c.elasticity);
        Transform& t = Make();
        const Vec3 rest{2.0f, 3.0f, 0.7f};  // not 1: rest must be the captured value
        t.SetLocalScale(rest);
        bool completed = false;
        Tween::PunchScale(t, Vec3(0.5f), 0.5f, 6, c.elasticity).OnComplete([&] { completed = true; });
        float highest = rest.x;
        float lowest = rest.x;
        Run(0.45, [&] {
            highest = std::max(highest, t.LocalScale().x);
            lowest = std::min(lowest, t.LocalScale().x);
        });
        EXPECT_GT(highest, rest.x + 0.4f);  // the first swing goes most of the way out
        EXPECT_EQ(lowest < rest.x - 0.05f, c.swingsBelowRest) << lowest;
        EXPECT_FALSE(completed);
        Run(0.1);
        EXPECT_TRUE(completed);
        EXPECT_EQ(t.LocalScale(), rest);  // exactly, not nearly
    }
}

TEST_F(TweenShapeTest, PunchingAgainMidPunchKeepsTheTrueRest) {
    Transform& t = Make();
    Tween::PunchScale(t, Vec3(0.3f), 1.0f);
    Run(0.05);
    ASSERT_NE(t.LocalScale(), Vec3(1.0f));
    Tween::PunchScale(t, Vec3(0.3f), 1.0f);  // finishes the first before reading the rest
    Run(1.1);
    EXPECT_EQ(t.LocalScale(), Vec3(1.0f));
}

TEST_F(TweenShapeTest, RotateBackAndForthReachesTheTurnAndComesBackExactly) {
    Transform& t = Make();
    const Quat start = QuatFromEuler({10.0f, 20.0f, 0.0f});
    t.SetLocalRotation(start);
    const Quat stored = t.LocalRotation();
    bool completed = false;
    Tween::RotateBackAndForth(t, {0.0f, 0.0f, 30.0f}, 0.5f).OnComplete([&] { completed = true; });
    float widest = 0.0f;
    Run(0.9, [&] {
        const float angle = glm::degrees(glm::angle(glm::inverse(stored) * t.LocalRotation()));
        widest = std::max(widest, angle);
    });
    EXPECT_NEAR(widest, 30.0f, 0.5f);
    EXPECT_FALSE(completed);  // each leg takes the duration: a second in all
    Run(0.15);
    EXPECT_TRUE(completed);
    EXPECT_EQ(t.LocalRotation(), stored);
}

TEST_F(TweenShapeTest, ShakeStaysWithinStrengthAndEndsOnItsStart) {
    auto shakePath = [this](std::uint64_t seed) {
        engine.GetRandom().Seed(seed);
        Transform& t = Make();
        const Vec3 start{1.0f, 2.0f, 3.0f};
        t.SetLocalPosition(start);
        const Vec3 strength{0.5f, 0.2f, 0.0f};
        Tween::ShakePosition(t, strength, 0.5f, 20);
        std::vector<Vec3> path;
        Run(0.45, [&] {
            const Vec3 offset = t.LocalPosition() - start;
            EXPECT_LE(std::abs(offset.x), strength.x);
            EXPECT_LE(std::abs(offset.y), strength.y);
            EXPECT_EQ(offset.z, 0.0f);
            path.push_back(offset);
        });
        Run(0.1);
        EXPECT_EQ(t.LocalPosition(), start);
        return path;
    };
    const auto first = shakePath(11);
    const float reach = std::max_element(first.begin(), first.end(), [](const Vec3& a, const Vec3& b) {
                            return std::abs(a.x) < std::abs(b.x);
                        })->x;
    EXPECT_GT(std::abs(reach), 0.1f);
    EXPECT_EQ(shakePath(11), first);  // the engine's seed decides the shake
    EXPECT_NE(shakePath(12), first);
}

TEST_F(TweenShapeTest, MovesAndFadesLandExactlyOnTheirTargets) {
    GameObject* parent = scene.CreateObject("parent");
    parent->GetTransform().SetLocalPosition({10.0f, 0.0f, 0.0f});
    Transform& world = scene.CreateObject("world", parent)->GetTransform();
    Transform& local = scene.CreateObject("local", parent)->GetTransform();
    Transform& axis = Make("axis");
    axis.SetPosition({1.0f, 1.0f, 1.0f});
    GameObject* ui = scene.CreateObject("ui");
    auto* widget = ui->AddComponent<Widget>();
    auto* image = ui->AddComponent<Image>();

    Tween::Move(world, {3.0f, 4.0f, 5.0f}, 0.5f);
    Tween::Move(local, {3.0f, 4.0f, 5.0f}, 0.5f, TweenSpace::Local).SetEase(Ease::InOutSine);
    Tween::MoveY(axis, 7.0f, 0.5f);
    Tween::MoveAnchored(*widget, {120.0f, -40.0f}, 0.5f);
    Tween::Fade(*image, 0.25f, 0.5f).SetEase(Ease::Linear);

    Run(0.25);
    EXPECT_NEAR(image->Alpha(), 0.625f, 0.02f);                   // linear: halfway
    axis.SetLocalPosition({5.0f, axis.LocalPosition().y, 5.0f});  // others may move the free axes
    Run(0.3);
    EXPECT_NEAR(world.Position().x, 3.0f, 1e-5f);
    EXPECT_NEAR(world.Position().y, 4.0f, 1e-5f);
    EXPECT_EQ(local.LocalPosition(), Vec3(3.0f, 4.0f, 5.0f));
    EXPECT_EQ(axis.Position(), Vec3(5.0f, 7.0f, 5.0f));
    EXPECT_EQ(widget->AnchoredPosition(), Vec2(120.0f, -40.0f));
    EXPECT_EQ(image->Alpha(), 0.25f);
}

TEST_F(TweenShapeTest, ProgressFollowsScaledTimeFromTheFrameAfterTheStart) {
    Transform& t = Make();
    Tween::MoveX(t, 1.0f, 1.0f, TweenSpace::Local).SetEase(Ease::Linear);
    EXPECT_EQ(t.LocalPosition().x, 0.0f);  // nothing until the next frame
    engine.Frame(0.1);
    EXPECT_NEAR(t.LocalPosition().x, 0.1f, 1e-5f);
    engine.GetTime().SetTimeScale(0.5f);
    engine.Frame(0.2);
    EXPECT_NEAR(t.LocalPosition().x, 0.2f, 1e-5f);
    engine.GetTime().SetTimeScale(0.0f);
    engine.Frame(0.5);
    EXPECT_NEAR(t.LocalPosition().x, 0.2f, 1e-5f);
    engine.GetTime().SetTimeScale(1.0f);

    // Started mid-frame, before the object's runner steps in that same
    // frame: it still waits for the next one.
    GameObject* object = scene.CreateObject("starter");
    Tween::MoveY(object->GetTransform(), 1.0f, 1.0f);  // the runner exists from here on
    engine.Frame(0.1);
    object->AddComponent<Starter>();
    engine.Frame(0.1);
    ASSERT_TRUE(object->GetComponent<Starter>()->started);
    EXPECT_EQ(object->GetTransform().LocalPosition().x, 0.0f);
    engine.Frame(0.1);
    EXPECT_NEAR(object->GetTransform().LocalPosition().x, 0.1f, 1e-5f);
}

}  // namespace
