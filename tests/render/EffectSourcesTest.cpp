#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/components/Beam.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/Trail.h"

namespace platform {
namespace {

constexpr double kStep = 1.0 / 60.0;

TEST(Trail, PuffsStayWhereTheyWereLeftPastTheClearStretchAndAgeAway) {
    Engine engine;
    GameObject* rocket = engine.ActiveScene().CreateObject("Rocket");
    auto* trail = rocket->AddComponent<Trail>();
    trail->spacing = 0.5f;
    trail->lifetime = 1.0f;
    trail->maxPuffs = 1000;
    trail->skipDistance = 2.0f;
    trail->rise = 0.0f;
    engine.Frame(kStep);
    // Ten units straight along +z in a second: the first two are kept clear.
    for (int i = 1; i <= 60; ++i) {
        rocket->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 10.0f * static_cast<float>(i) / 60.0f));
        engine.Frame(kStep);
    }
    EXPECT_EQ(trail->PuffCount(), 17);  // at 2.0, 2.5, ... 10.0
    std::vector<Particle> puffs;
    trail->EmitParticles(puffs);
    ASSERT_EQ(puffs.size(), 17u);
    for (const Particle& puff : puffs) {
        EXPECT_GE(puff.position.z, 2.0f - 0.3f);
        EXPECT_LE(puff.position.z, 10.0f + 0.3f);
    }
    // Standing still, the trail fades out within its lifetime.
    for (int i = 0; i < 61; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_EQ(trail->PuffCount(), 0);
    // A far jump lays at most maxPuffs.
    trail->maxPuffs = 8;
    rocket->GetTransform().SetPosition(Vec3(0.0f, 0.0f, 500.0f));
    engine.Frame(kStep);
    EXPECT_LE(trail->PuffCount(), 8);
}

TEST(Beam, ItEndsOnTheAimedPointAndFadesToNothingOnceToldTo) {
    Engine engine;
    GameObject* object = engine.ActiveScene().CreateObject("Beam");
    object->GetTransform().SetPosition(Vec3(1.0f, 2.0f, 0.0f));
    auto* beam = object->AddComponent<LaserBeam>();
    beam->fadeSeconds = 0.5f;
    engine.Frame(kStep);
    beam->AimAt(Vec3(1.0f, 2.0f, 20.0f));
    EXPECT_FLOAT_EQ(beam->length, 20.0f);
    std::vector<Particle> points;
    beam->EmitParticles(points);
    ASSERT_FALSE(points.empty());
    for (const Particle& p : points) {
        EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
        EXPECT_GT(p.position.z, 0.0f);
        EXPECT_LT(p.position.z, 20.0f);
    }
    EXPECT_FLOAT_EQ(beam->Strength(), 1.0f);
    beam->DisablePrepare();
    for (int i = 0; i < 15; ++i) {
        engine.Frame(kStep);
    }
    EXPECT_NEAR(beam->Strength(), 0.5f, 0.02f);
    for (int i = 0; i < 16; ++i) {
        engine.Frame(kStep);
    }
    points.clear();
    beam->EmitParticles(points);
    EXPECT_TRUE(points.empty());
}

TEST(ParticleEffect, AnEffectMadeOfSeveralPlaysAndStopsItsChildEffectsWithIt) {
    Engine engine;
    Scene& scene = engine.ActiveScene();
    GameObject* explosion = scene.CreateObject("Explosion");
    auto* flash = explosion->AddComponent<ParticleEffect>();
    auto* debris = scene.CreateObject("Debris", explosion)->AddComponent<ParticleEffect>();
    flash->Play();
    EXPECT_EQ(debris->PlayCount(), 1);
    EXPECT_TRUE(debris->IsPlaying());
    flash->Stop();
    EXPECT_FALSE(debris->IsPlaying());
    debris->Play();  // a part alone leaves the whole alone
    EXPECT_EQ(flash->PlayCount(), 1);
}

}  // namespace
}  // namespace platform
