#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WeaponsWorld.h"
#include "contestants/FailScenario.h"
#include "contestants/NpcController.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace weapons_test {
namespace {

using game::GameState;

// A contestant 10 units ahead: the root carries the controller, the
// colliders sit on children ("Hips" and the head "mixamorig:Head").
struct Contestant {
    platform::GameObject* root = nullptr;
    platform::GameObject* hips = nullptr;
    platform::GameObject* head = nullptr;
    game::NpcController* npc = nullptr;
};

Contestant AddContestant(WeaponsWorld& w, float distance = 10.0f) {
    Contestant c;
    c.root = w.scene.CreateObject("Runner");
    c.root->GetTransform().SetPosition({0.0f, -1.0f, distance});
    c.hips = w.scene.CreateObject("Hips", c.root);
    c.hips->SetTag("NPC");
    c.hips->GetTransform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    c.hips->AddComponent<platform::BoxCollider>()->SetSize({0.6f, 0.8f, 0.4f});
    c.head = w.scene.CreateObject("mixamorig:Head", c.root);
    c.head->SetTag("NPC");
    c.head->GetTransform().SetLocalPosition({0.0f, 1.7f, 0.0f});
    c.head->AddComponent<platform::SphereCollider>()->SetRadius(0.15f);
    w.scene.BeginBatch();
    c.npc = c.root->AddComponent<game::NpcController>();
    c.npc->playerHead = c.head;
    w.scene.EndBatch();
    return c;
}

// Faces the view at a point straight ahead at height y.
void AimAtHeight(WeaponsWorld& w, float y) {
    w.player->GetTransform().SetPosition({0.0f, y, 0.0f});
}

// A guard's body ahead: the rigid body on the root carries `bodyTag`, a
// collider child carries `colliderTag`.
platform::GameObject* AddGuard(WeaponsWorld& w, const std::string& bodyTag, const std::string& colliderTag,
                               bool withFailScenario = true) {
    platform::GameObject* root = w.scene.CreateObject("Guard");
    root->SetTag(bodyTag);
    root->GetTransform().SetPosition({0.0f, 0.0f, 12.0f});
    platform::GameObject* torso = w.scene.CreateObject("Torso", root);
    torso->SetTag(colliderTag);
    torso->AddComponent<platform::BoxCollider>()->SetSize(platform::Vec3(1.0f));
    auto* body = root->AddComponent<platform::Rigidbody>();
    body->SetKinematic(true);
    body->SetUseGravity(false);
    if (withFailScenario) {
        root->AddComponent<game::FailScenario>();
    }
    return root;
}

struct Outcome {
    int missed = 0;
    int blood = 0;
    int bossHits = 0;
    std::vector<std::string> npc;
    bool levelLost = false;
};

TEST(HitResolution, ShotsAreClassifiedByTheFirstMatchingRule) {
    struct Case {
        const char* label;
        std::function<void(WeaponsWorld&)> build;
        Outcome expected;
    };
    const std::vector<Case> cases{
        {"nothing under the crosshair", [](WeaponsWorld&) {}, {1, 0, 0, {}, false}},
        {"scenery", [](WeaponsWorld& w) { w.BoxAhead("Wall", 15.0f); }, {1, 0, 0, {}, false}},
        {"a contestant's body", [](WeaponsWorld& w) { AddContestant(w); }, {0, 1, 0, {"dead"}, true}},
        {"an NPC collider with no contestant above it",
         [](WeaponsWorld& w) { w.BoxAhead("Stray", 10.0f, "NPC"); },
         {0, 0, 0, {}, false}},
        {"a guard's body", [](WeaponsWorld& w) { AddGuard(w, "Guard", "Untagged"); }, {0, 1, 0, {}, true}},
        {"an NPC collider wins over a Guard body",
         [](WeaponsWorld& w) { AddGuard(w, "Guard", "NPC"); },
         {0, 0, 0, {}, false}},
        {"a Guard collider on an untagged body is no guard",
         [](WeaponsWorld& w) { AddGuard(w, "Untagged", "Guard"); },
         {1, 0, 0, {}, false}},
        {"the boss",
         [](WeaponsWorld& w) {
             platform::GameObject* boss = w.BoxAhead("OldMan", 10.0f, "OldMan");
             w.fire->SetBoss(boss->AddComponent<CountingBoss>());
         },
         {0, 1, 1, {}, false}},
        {"the boss before any boss registered",
         [](WeaponsWorld& w) { w.BoxAhead("OldMan", 10.0f, "OldMan"); },
         {0, 1, 0, {}, false}},
        {"the boss's fallen head",
         [](WeaponsWorld& w) {
             platform::GameObject* boss = w.BoxAhead("OldMan", 20.0f, "OldMan");
             w.fire->SetBoss(boss->AddComponent<CountingBoss>());
             w.BoxAhead("Head", 10.0f, "Dead");
         },
         {1, 0, 0, {}, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WeaponsWorld w;
        c.build(w);
        w.Begin();
        const size_t mark = w.Mark();
        w.fire->FireGun(nullptr, true);

        Outcome got;
        got.missed = w.Pref("shotsMiss");
        got.blood = w.blood->PlayCount();
        for (auto* boss : w.scene.FindObjectsOfType<CountingBoss>()) {
            got.bossHits += boss->hits;
        }
        got.npc = w.Events(mark, "npc");
        got.levelLost = w.manager->CurrentState() == GameState::GameEnd;
        EXPECT_EQ(w.Pref("shotsFired"), 1);
        EXPECT_EQ(got.missed, c.expected.missed);
        EXPECT_EQ(got.blood, c.expected.blood);
        EXPECT_EQ(got.bossHits, c.expected.bossHits);
        EXPECT_EQ(got.npc, c.expected.npc);
        EXPECT_EQ(got.levelLost, c.expected.levelLost);
        const auto pulses = w.Events(mark, "haptic");
        EXPECT_EQ(std::count(pulses.begin(), pulses.end(), "soft"), 1);
    }
}

TEST(HitResolution, AHeadShotKillsThenCuesTheHeadshotThenThrowsTheHead) {
    struct Case {
        const char* label;
        float aimHeight;
        std::vector<std::string> sequence;
    };
    for (const Case& c : {Case{"head", 0.7f, {"npc dead", "ui PlayHeadshotAnimation", "npc headshot"}},
                          Case{"body", 0.0f, {"npc dead"}}}) {
        SCOPED_TRACE(c.label);
        WeaponsWorld w;
        const Contestant runner = AddContestant(w);
        AimAtHeight(w, c.aimHeight);
        w.Begin();
        const size_t mark = w.Mark();
        w.fire->FireGun(nullptr, true);

        std::vector<std::string> sequence;
        const auto& lines = w.engine.GetTrace().Captured();
        for (size_t i = mark; i < lines.size(); ++i) {
            const json e = json::parse(lines[i]);
            if (e["k"] == "npc") {
                sequence.push_back("npc " + e.value("event", ""));
            } else if (e["k"] == "ui" && e.value("op", "") == "PlayHeadshotAnimation") {
                sequence.push_back("ui PlayHeadshotAnimation");
            }
        }
        EXPECT_EQ(sequence, c.sequence);
        EXPECT_TRUE(runner.npc->IsDead());
        EXPECT_EQ(w.blood->PlayCount(), 1);
        EXPECT_NEAR(w.blood->GetTransform().Position().z, 10.0f - (c.aimHeight > 0.5f ? 0.15f : 0.2f), 1e-3f);
    }
}

TEST(HitResolution, AimPointQueriesCountOnlyWhenTheyAreShots) {
    struct Case {
        const char* label;
        bool wall;
        bool counting;  // GetPos rather than GetPosRay
        platform::Vec3 point;
        int fired;
        int missed;
        bool hitNothingLogged;
    };
    const std::vector<Case> cases{
        {"GetPos at nothing", false, true, {0.0f, 0.0f, 0.0f}, 1, 1, true},
        {"GetPos at a wall", true, true, {0.0f, 0.0f, 14.5f}, 1, 0, false},
        {"GetPosRay at nothing", false, false, {0.0f, 0.0f, 0.0f}, 0, 0, true},
        {"GetPosRay at a wall", true, false, {0.0f, 0.0f, 14.5f}, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        WeaponsWorld w;
        if (c.wall) {
            w.BoxAhead("Wall", 15.0f);
        }
        w.Begin();
        const size_t mark = w.Mark();
        const platform::Vec3 point = c.counting ? w.fire->GetPos() : w.fire->GetPosRay();
        EXPECT_NEAR(glm::length(point - c.point), 0.0f, 1e-3f);
        EXPECT_EQ(w.Pref("shotsFired"), c.fired);
        EXPECT_EQ(w.Pref("shotsMiss"), c.missed);
        EXPECT_EQ(w.Logged("Hit nothing"), c.hitNothingLogged);
        EXPECT_EQ(w.Events(mark, "haptic").size(), c.counting ? 1u : 0u);
        EXPECT_EQ(w.blood->PlayCount(), 0);
    }
}

TEST(HitResolution, TheAimRayIgnoresTriggersAndTheIgnoreRaycastLayer) {
    WeaponsWorld w;
    platform::GameObject* finish = w.BoxAhead("Finish", 5.0f, "NPC");
    finish->GetComponent<platform::BoxCollider>()->SetTrigger(true);
    w.BoxAhead("Glass", 8.0f, "NPC")->SetLayer(2);
    platform::GameObject* boss = w.BoxAhead("OldMan", 12.0f, "OldMan");
    w.fire->SetBoss(boss->AddComponent<CountingBoss>());
    w.Begin();
    w.fire->FireGun(nullptr, false);
    EXPECT_EQ(boss->GetComponent<CountingBoss>()->hits, 1);
}

}  // namespace
}  // namespace weapons_test
