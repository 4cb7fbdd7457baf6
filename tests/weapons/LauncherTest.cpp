#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WeaponsWorld.h"
#include "level/GameComponents.h"
#include "platform/data/CoreComponents.h"
#include "platform/physics/RegisterPhysicsComponents.h"
#include "platform/render/components/RenderComponents.h"
#include "weapons/Boomstick.h"
#include "weapons/BoomstickBullet.h"
#include "weapons/RayDriverBullet.h"

namespace weapons_test {
namespace {

using platform::Vec3;

// A launcher in hand with its loaded rocket (a trigger ball tagged
// "RpgHead"), launch flash and explosion; the view looks down +z from the
// origin. preScopeTime 0.125 s, postFireTime 0.25 s, fireRate 0.5 s, so one
// press-and-release cycle takes under a second.
struct LauncherRig {
    explicit LauncherRig(int rockets = 3) {
        platform::RegisterCoreComponents();
        platform::RegisterPhysicsComponents();
        platform::RegisterRenderComponents();
        game::RegisterGameComponents();
        w.AddMouseLook(100.0f);
        launcher = w.AddRifle<game::Boomstick>("Boomstick", [&](game::Boomstick& gun) {
            platform::GameObject& self = gun.GetGameObject();
            platform::GameObject* rocket = w.scene.CreateObject("RpgHead", &self);
            rocket->SetTag("RpgHead");
            rocket->GetTransform().SetLocalPosition(Vec3(0.0f, 0.0f, 0.5f));
            rocket->AddComponent<game::BoomstickBullet>();
            auto* ball = rocket->AddComponent<platform::SphereCollider>();
            ball->SetRadius(0.2f);
            ball->SetTrigger(true);
            flash = w.scene.CreateObject("Flash", &self)->AddComponent<platform::ParticleEffect>();
            explosion = w.scene.CreateObject("Explosion", &self)->AddComponent<platform::ParticleEffect>();
            gun.rpgHead = rocket;
            gun.fireParticle = flash;
            gun.explosionParticle = explosion;
            gun.bulletAmount = rockets;
            gun.bulletSpeed = 20;
        });
        w.AddScope({&launcher->GetGameObject()})->fovUpdate = 0.0f;
        w.engine.GetPrefs().SetString("currentMainGun", "Boomstick");
        w.Begin();
    }

    // Press, hold past the scope-in, release; true when a rocket left.
    bool Shoot() {
        const size_t before = InFlight().size();
        w.Press();
        w.Step(12);
        w.Release();
        w.Step();
        return InFlight().size() > before;
    }
    // Launched rockets still in the scene (detached from the launcher).
    std::vector<game::BoomstickBullet*> InFlight() {
        std::vector<game::BoomstickBullet*> flying;
        for (game::BoomstickBullet* b : w.scene.FindObjectsOfType<game::BoomstickBullet>()) {
            if (b->Fired() && !b->GetGameObject().DestroyPending()) {
                flying.push_back(b);
            }
        }
        return flying;
    }
    int Plays(size_t from, const std::string& name) {
        const std::vector<std::string> played = w.Played(from);
        return static_cast<int>(std::count(played.begin(), played.end(), name));
    }

    WeaponsWorld w;
    game::Boomstick* launcher = nullptr;
    platform::ParticleEffect* flash = nullptr;
    platform::ParticleEffect* explosion = nullptr;
};

TEST(Boomstick, RocketsRunOutThenAReleaseDoesNothingAndTheLauncherStaysScoped) {
    LauncherRig rig(3);
    WeaponsWorld& w = rig.w;
    ASSERT_EQ(rig.launcher->rpgHeads.size(), 3u);
    const size_t mark = w.Mark();
    for (int shot = 1; shot <= 3; ++shot) {
        SCOPED_TRACE(shot);
        ASSERT_TRUE(rig.Shoot());
        EXPECT_EQ(rig.launcher->bulletAmount, 3 - shot);
        // The loaded rocket hides at launch and is back when the wait begins.
        EXPECT_FALSE(rig.launcher->rpgHead->ActiveSelf());
        w.Step(16);
        EXPECT_TRUE(rig.launcher->rpgHead->ActiveSelf());
        EXPECT_EQ(w.FramesUntil([&] { return rig.launcher->CanFire(); }), 32);
    }
    EXPECT_EQ(rig.Plays(mark, "Boomstick"), 3);
    EXPECT_EQ(rig.Plays(mark, "BoomstickReload"), 3);
    EXPECT_EQ(w.Pref("shotsFired"), 3);
    // Out of the scope between shots, the launcher model is in view again.
    EXPECT_FALSE(rig.launcher->scopeImage->ActiveSelf());
    EXPECT_TRUE(rig.launcher->weaponCamera->ActiveSelf());

    const size_t empty = w.Mark();
    EXPECT_FALSE(rig.Shoot());
    w.Step(120);
    EXPECT_EQ(w.Played(empty), std::vector<std::string>{});
    EXPECT_EQ(w.Pref("shotsFired"), 3);
    EXPECT_TRUE(rig.launcher->scopeImage->ActiveSelf());
    // The model is never drawn over the scope.
    EXPECT_FALSE(rig.launcher->weaponCamera->ActiveSelf());
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 20.0f);
    EXPECT_FALSE(rig.launcher->CanFire());
    // Put away and taken out again, it still has nothing to launch.
    rig.launcher->DeActivateGun();
    rig.launcher->ActivateGun();
    EXPECT_FALSE(rig.Shoot());
}

TEST(Boomstick, ARocketAtTheSkyHeadsForTheOriginCountsAMissAndIsGoneAfterSixSeconds) {
    LauncherRig rig(3);
    WeaponsWorld& w = rig.w;
    // The launcher stands off the origin, so the way to it is not the view's.
    w.player->GetTransform().SetPosition(Vec3(0.0f, 10.0f, 10.0f));
    ASSERT_TRUE(rig.Shoot());
    EXPECT_TRUE(w.Logged("Hit nothing"));
    EXPECT_EQ(w.Pref("shotsFired"), 1);
    EXPECT_EQ(w.Pref("shotsMiss"), 1);
    game::BoomstickBullet* rocket = rig.InFlight().at(0);
    const Vec3 expected = glm::normalize(Vec3(0.0f) - rig.launcher->GetTransform().Position());
    EXPECT_NEAR(glm::dot(rocket->Direction(), expected), 1.0f, 1e-4f);
    // Launched rockets live on their own; putting the launcher away keeps them.
    EXPECT_EQ(rocket->GetTransform().Parent(), nullptr);
    rig.launcher->DeActivateGun();
    const platform::Ref<platform::GameObject> flying(&rocket->GetGameObject());
    const Vec3 scaleAtLaunch = flying->GetTransform().LocalScale();
    w.Step(64);  // one second
    EXPECT_NEAR(flying->GetTransform().LocalScale().x - scaleAtLaunch.x, 25.0f, 0.01f);
    // 6 s of flight in all (the launch frame's step counts).
    w.Step(64 * 5 - 2);
    EXPECT_NE(flying.Get(), nullptr);
    w.Step(2);
    EXPECT_EQ(flying.Get(), nullptr);
}

TEST(Boomstick, ARocketThroughTwoBossesHitsBothExplodesOnceAndFliesThroughScenery) {
    LauncherRig rig(3);
    WeaponsWorld& w = rig.w;
    // Scenery first, then two bosses one behind the other on the line of flight.
    w.BoxAhead("Wall", 6.0f);
    platform::GameObject* near = w.BoxAhead("Near", 12.0f, "OldMan");
    platform::GameObject* far = w.BoxAhead("Far", 14.0f, "OldMan");
    auto* first = near->AddComponent<CountingBoss>();
    auto* second = far->AddComponent<CountingBoss>();
    for (platform::GameObject* boss : {near, far}) {
        boss->GetComponent<platform::BoxCollider>()->SetTrigger(true);
    }
    // The crosshair on the wall: the rocket flies through it.
    const size_t mark = w.Mark();
    ASSERT_TRUE(rig.Shoot());
    const platform::Ref<platform::GameObject> rocket(&rig.InFlight().at(0)->GetGameObject());
    w.Step(96);
    EXPECT_EQ(first->hits, 1);
    EXPECT_EQ(second->hits, 1);
    EXPECT_EQ(rig.Plays(mark, "Explosion"), 1);
    EXPECT_EQ(rig.explosion->PlayCount(), 1);
    // Gone 0.6 s after the first contact, long before its time limit.
    EXPECT_EQ(rocket.Get(), nullptr);
}

// After its first explosion a rocket flies on and hits whatever else it
// touches for 0.6 s, then it is gone: a second boss put in its way 0.45 s
// after the first hit is hit, one it would reach 0.7 s after is not.
TEST(Projectile, ARocketHitsWhatItTouchesInTheSixTenthsOfASecondAfterItsFirstExplosion) {
    struct Case {
        int framesAfter;  // at 64 frames a second
        bool hit;
    };
    for (const Case& c : {Case{29, true}, Case{34, true}, Case{45, false}}) {
        SCOPED_TRACE(testing::Message() << c.framesAfter << " frames after the first explosion");
        LauncherRig rig(1);
        WeaponsWorld& w = rig.w;
        platform::GameObject* near = w.BoxAhead("Near", 3.0f, "OldMan");
        near->GetComponent<platform::BoxCollider>()->SetTrigger(true);
        auto* first = near->AddComponent<CountingBoss>();
        platform::GameObject* object = w.scene.CreateObject("Rocket");
        object->SetTag("RpgHead");
        auto* ball = object->AddComponent<platform::SphereCollider>();
        ball->SetRadius(0.2f);
        ball->SetTrigger(true);
        auto* rocket = object->AddComponent<game::BoomstickBullet>();
        rocket->Fire(Vec3(0.0f, 0.0f, 1.0f), 20.0f, rig.explosion);
        ASSERT_GT(w.FramesUntil([&] { return rocket->Exploded(); }, 64), 0);
        ASSERT_EQ(first->hits, 1);
        const float explodedAt = object->GetTransform().Position().z;
        w.Step(c.framesAfter - 1);
        // Just ahead of where the rocket is (or would be) on the frame after.
        const float ahead =
            explodedAt + 20.0f * static_cast<float>(c.framesAfter) * static_cast<float>(WeaponsWorld::kDt) +
            0.6f;
        platform::GameObject* far = w.BoxAhead("Far", ahead, "OldMan");
        far->GetComponent<platform::BoxCollider>()->SetTrigger(true);
        auto* second = far->AddComponent<CountingBoss>();
        w.Step(3);
        EXPECT_EQ(second->hits, c.hit ? 1 : 0);
        EXPECT_EQ(first->hits, 1);
    }
}

TEST(Projectile, WithoutAnExplosionTheRayGunBulletOnlyMarksItselfTheRocketStillSoundsAndGoes) {
    LauncherRig rig(1);
    WeaponsWorld& w = rig.w;
    platform::GameObject* target = w.BoxAhead("Boss", 3.0f, "OldMan");
    auto* boss = target->AddComponent<CountingBoss>();
    target->GetComponent<platform::BoxCollider>()->SetTrigger(true);
    for (bool rayGun : {true, false}) {
        SCOPED_TRACE(rayGun ? "RayDriverBullet" : "BoomstickBullet");
        platform::GameObject* object = w.scene.CreateObject("Bullet");
        auto* ball = object->AddComponent<platform::SphereCollider>();
        ball->SetRadius(0.2f);
        ball->SetTrigger(true);
        game::Projectile* bullet =
            rayGun ? static_cast<game::Projectile*>(object->AddComponent<game::RayDriverBullet>())
                   : object->AddComponent<game::BoomstickBullet>();
        bullet->Fire(Vec3(0.0f, 0.0f, 1.0f), 20.0f, {});
        const platform::Ref<platform::GameObject> ref(object);
        const size_t mark = w.Mark();
        const int hitsBefore = boss->hits;
        w.Step(20);
        EXPECT_EQ(boss->hits, hitsBefore + 1);
        EXPECT_TRUE(bullet->Exploded());
        EXPECT_EQ(rig.Plays(mark, "Explosion"), rayGun ? 0 : 1);
        w.Step(64);
        EXPECT_EQ(ref.Get() == nullptr, !rayGun);
        if (ref.Get() != nullptr) {
            w.scene.Destroy(ref.Get());
            w.Step();
        }
    }
}

}  // namespace
}  // namespace weapons_test
