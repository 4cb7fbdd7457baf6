// What a data file may ask of the physics: bodies and colliders per load are
// capped, since piled at one point they cost pairs, not just themselves; and
// fixed colliders, however many share a point, still meet what they touch.

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "platform/core/JsonFields.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"
#include "platform/physics/RegisterPhysicsComponents.h"

namespace platform::testing {
namespace {

using nlohmann::json;

// A scene of `count` objects holding `components`, in groups of a thousand
// children (under the loader's limit of children), `spacing` apart on x.
json Crowd(int count, const json& components, float spacing) {
    json groups = json::array();
    for (int first = 0; first < count; first += 1000) {
        json children = json::array();
        for (int i = first; i < count && i < first + 1000; ++i) {
            children.push_back({{"name", "O" + std::to_string(i)},
                                {"transform", {{"position", {spacing * static_cast<float>(i), 0, 0}}}},
                                {"components", components}});
        }
        groups.push_back({{"name", "G" + std::to_string(first)}, {"children", children}});
    }
    return {{"format", 1}, {"objects", groups}};
}

const json kBody = {{"type", "Rigidbody"}, {"fields", {{"useGravity", false}}}};
json Collider(const std::string& type) {
    return {{"type", type}};
}

class LoadLimitsTest : public PhysicsFixture {
protected:
    LoadLimitsTest() { RegisterPhysicsComponents(); }

    void Load(const json& scene) { ObjectBuilder(GetScene(), resources).LoadScene(scene, "pile.json"); }

    const Resources resources{"/nonexistent-assets"};
};

TEST_F(LoadLimitsTest, ALoadAskingForMoreBodiesOrCollidersIsRefusedNamingThePlaceAndTheLimit) {
    struct Case {
        const char* what;
        json scene;
        std::string expected;
    };
    json mixed = Crowd(700, json::array({Collider("SphereCollider")}), 0.0f);
    mixed["objects"].push_back(Crowd(700, json::array({Collider("BoxCollider")}), 0.0f)["objects"][0]);
    mixed["objects"].push_back(Crowd(700, json::array({Collider("CapsuleCollider")}), 0.0f)["objects"][0]);
    mixed["objects"][1]["name"] = "Boxes";
    mixed["objects"][2]["name"] = "Capsules";
    const std::vector<Case> cases = {
        {"bodies", Crowd(1025, json::array({kBody, Collider("SphereCollider")}), 0.0f),
         "pile.json: /objects/1/children/24/components/0: more than the limit of 1024 rigid bodies in one "
         "load "
         "(a template's insides count too)"},
        {"fixed colliders", Crowd(2049, json::array({Collider("SphereCollider")}), 0.0f),
         "pile.json: /objects/2/children/48/components/0: more than the limit of 2048 colliders in one load "
         "(a template's insides count too)"},
        {"every kind of collider counts", mixed,
         "pile.json: /objects/2/children/648/components/0: more than the limit of 2048 colliders in one load "
         "(a template's insides count too)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Load(c.scene);
            ADD_FAILURE() << "loaded";
        } catch (const DataError& e) {
            EXPECT_EQ(std::string(e.what()), c.expected);
        }
    }
}

TEST_F(LoadLimitsTest, EveryLoadMayHoldUpToTheLimits) {
    Load(Crowd(static_cast<int>(kMaxBodiesPerLoad), json::array({kBody, Collider("SphereCollider")}), 2.0f));
    json fixed = Crowd(static_cast<int>(kMaxCollidersPerLoad - kMaxBodiesPerLoad),
                       json::array({Collider("BoxCollider")}), 0.0f);
    fixed["objects"][0]["name"] = "Fixed";
    Load(fixed);  // the next load counts afresh
    Frames(1);
    EXPECT_EQ(physics->WorldCounts().objects, static_cast<int>(kMaxCollidersPerLoad));
}

TEST_F(LoadLimitsTest, FixedCollidersPiledAtOnePointMakeNoPairsAmongThemselvesYetMeetASleepingBody) {
    Ground();
    SphereCollider* ball = Sphere("Ball", Vec3(20, 0.5f, 0));
    ball->GetGameObject().AddComponent<Rigidbody>();
    Frames(240);  // the ball comes to rest, and sleeps
    const int pairsAtRest = physics->WorldCounts().pairs;
    EXPECT_EQ(pairsAtRest, 1) << "the ball on the ground";

    // A pile at the ball's place, and one at the origin it never touches.
    json pile = Crowd(500, json::array({Collider("BoxCollider")}), 0.0f);
    pile["objects"][0]["transform"] = {{"position", {20, 0.5, 0}}};
    Load(pile);
    json apart = Crowd(1000, json::array({Collider("SphereCollider")}), 0.0f);
    apart["objects"][0]["name"] = "Apart";
    Load(apart);
    Frames(1);
    EXPECT_EQ(physics->WorldCounts().pairs, pairsAtRest + 500)
        << "the sleeping ball and each box of its pile";
}

}  // namespace
}  // namespace platform::testing
