/*
 * Sets pairs of collision layers to meet or not and reads the effect from recorded trigger
 * entries, then loads such settings from JSON. SetUp builds two figures and a finish volume but
 * runs no frame, so a test may change the layers before any overlap exists or after. Recorders on
 * the figures' roots gather names across frames until a test clears them. The settings test needs
 * no scene and asks the PhysicsSystem directly.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "PhysicsFixture.h"
#include "platform/core/JsonFields.h"
#include "support/TempDir.h"

namespace platform::testing {
namespace {

constexpr int kLimbs = 9;
constexpr int kSense = 10;

// Two runners shoulder to shoulder, each a sensing trigger round its limbs,
// and a finish volume they both stand in, on the layers the game gives them.
class LayerTest : public PhysicsFixture {
protected:
    void SetUp() override {
        for (const char* name : {"A", "B"}) {
            std::vector<Collider*> colliders;
            GameObject* root = Figure(name, Vec3(name[0] == 'A' ? 0.0f : 0.5f, 0, 0), colliders);
            root->SetLayer(kSense);
            // Figure puts the root's trigger first in the list and the root has its layer already,
            // so the loop starts at 1 and leaves it alone.
            for (size_t i = 1; i < colliders.size(); ++i) {
                colliders[i]->GetGameObject().SetLayer(kLimbs);
            }
            heard.push_back(root->AddComponent<TriggerRecorder>());
        }
        Box("Finish", Vec3(0, 1, 0), Vec3(4, 2, 1))->SetTrigger(true);
    }

    // Works on a sorted copy, so the checks do not depend on the order in which overlaps are
    // reported.
    std::vector<std::string> Heard(int runner) const {
        std::vector<std::string> names = heard[static_cast<size_t>(runner)]->entered;
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<TriggerRecorder*> heard;
};

TEST_F(LayerTest, LayersThatNeverMeetMakeNoOverlapsAndTheRestStay) {
    physics->SetLayersMeet(kSense, kLimbs, false);
    // The figures stand 0.5 m apart with trigger radii of 0.35 m, so their triggers do overlap;
    // only this setting keeps them from reporting each other.
    physics->SetLayersMeet(kSense, kSense, false);
    Frames(2);
    EXPECT_EQ(Heard(0), std::vector<std::string>{"Finish"}) << "A hears the finish, not B's limbs or sense";
    EXPECT_EQ(Heard(1), std::vector<std::string>{"Finish"});
    EXPECT_FALSE(physics->LayersMeet(kLimbs, kSense)) << "the setting goes both ways";
    EXPECT_TRUE(physics->LayersMeet(kLimbs, kLimbs));
}

TEST_F(LayerTest, AChangeReachesOverlapsAlreadyThere) {
    Frames(2);
    const auto together = Heard(0);
    EXPECT_NE(std::find(together.begin(), together.end(), "B/Spine"), together.end());
    heard[0]->entered.clear();

    physics->SetLayersMeet(kSense, kLimbs, false);
    // The frames in between let the overlaps end. Without them, turning the pair on again would
    // leave nothing new to enter.
    Frames(2);
    physics->SetLayersMeet(kSense, kLimbs, true);
    Frames(2);
    // Apart, then meeting again: each of B's limbs is a new overlap, and nothing else is.
    for (const std::string& name : Heard(0)) {
        EXPECT_EQ(name.rfind("B/", 0), 0u) << name;
    }
    // The first list also held B's own trigger, named plain "B", and "Finish". Those pairs were
    // not changed, so they bring no second entry.
    EXPECT_EQ(Heard(0).size(), together.size() - 2) << "all of B's limbs again; not B's sense or the finish";
}

// An arm on a layer of its own inside a figure of kinematic limbs: the figure
// is one Bullet object, yet each limb's body meets by its own layer.
TEST_F(LayerTest, ALimbOnAnotherLayerMeetsByItsOwn) {
    physics->SetLayersMeet(kSense, kLimbs, false);
    GameObject* arm = GetScene().Find("A/LeftArm");
    ASSERT_NE(arm, nullptr);
    arm->SetLayer(11);
    // The left arm's capsule is centred at x = -0.2 - 0.28 = -0.48 and y = 1.45, right below the
    // rocket. That line passes outside A's trigger, whose radius is 0.35 m, so the trigger stays
    // out of the list.
    SphereCollider* rocket = Sphere("Rocket", Vec3(-0.48f, 3, 0), 0.05f);
    rocket->SetTrigger(true);
    rocket->GetGameObject().SetLayer(kSense);
    auto* atRocket = rocket->GetGameObject().AddComponent<TriggerRecorder>();
    for (int frame = 0; frame < 32; ++frame) {  // down through the arm to y = 1.4
        rocket->GetTransform().SetPosition(rocket->GetTransform().Position() - Vec3(0, 0.05f, 0));
        Frames(1);
    }
    std::sort(atRocket->entered.begin(), atRocket->entered.end());
    EXPECT_EQ(atRocket->entered, (std::vector<std::string>{"A/LeftArm", "Finish"}));
}

TEST(PhysicsSettingsTest, FileSetsLayersApartOrIsRefusedWithThePlace) {
    struct Case {
        const char* text;
        const char* error;  // null: accepted
    };
    const Case cases[] = {
        {R"({"format": 1, "layersThatNeverMeet": [[10, 9], [3, 3]]})", nullptr},
        {R"({"format": 1})", nullptr},
        {R"({"format": 1, "layersThatNeverMeet": [[10, 9)", ": : not valid JSON"},
        {R"({"format": 2})", ": /format: expected format 1"},
        {R"({"format": 1, "layersThatNever": []})", ": /layersThatNever: unknown physics setting"},
        {R"({"format": 1, "layersThatNeverMeet": [[10, 9], [10]]})",
         ": /layersThatNeverMeet/1: expected two layer numbers, got [10]"},
        {R"({"format": 1, "layersThatNeverMeet": [[4, 32]]})",
         ": /layersThatNeverMeet/0: layers are 0 to 31, got [4,32]"},
    };
    testing_support::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PhysicsSystem physics;
        const auto file = dir.Write("physics.json", c.text);
        if (c.error == nullptr) {
            ASSERT_NO_THROW(physics.LoadSettings(file));
            continue;
        }
        try {
            physics.LoadSettings(file);
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()), file.string() + c.error);
        }
        // One refused file has a good pair, [10, 9], ahead of a bad one, so this fails if pairs
        // are applied while they are still being read.
        EXPECT_TRUE(physics.LayersMeet(10, 9)) << "a refused file changes nothing";
    }
    PhysicsSystem physics;
    physics.LoadSettings(dir.Write("physics.json", cases[0].text));
    // The file gives the pair as 10, 9 and the query turns it round, so order must not matter. A
    // layer can also be set apart from itself, as 3 is.
    EXPECT_FALSE(physics.LayersMeet(9, 10));
    EXPECT_FALSE(physics.LayersMeet(3, 3));
    EXPECT_TRUE(physics.LayersMeet(9, 9));
    EXPECT_THROW(physics.LoadSettings(dir.Path() / "missing.json"), DataError);
}

}  // namespace
}  // namespace platform::testing
