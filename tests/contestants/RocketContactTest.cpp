#include <gtest/gtest.h>

#include "ContestantWorld.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/components/ParticleEffect.h"
#include "weapons/BoomstickBullet.h"

namespace contestants_test {
namespace {

using platform::Vec3;

// A rocket flies down the course past a guard, then through two contestants
// standing one behind the other: the real figures, triggers and physics
// contacts.
TEST(RocketContact, ARocketThroughTwoContestantsKillsBothExplodesOnceAndIgnoresAGuard) {
    ContestantWorld world;
    game::NpcController* first = world.AddContestant(Vec3(0.0f, 0.0f, 8.0f));
    game::NpcController* second = world.AddContestant(Vec3(0.0f, 0.0f, 9.0f));
    world.AddFigure("templates/Guard", Vec3(0.5f, 0.0f, 4.0f));
    world.Step();

    platform::GameObject* blast = world.scene.CreateObject("Explosion");
    auto* explosion = blast->AddComponent<platform::ParticleEffect>();
    platform::GameObject* rocket = world.scene.CreateObject("Rocket");
    rocket->SetTag("RpgHead");
    rocket->GetTransform().SetPosition(Vec3(0.0f, 1.0f, 0.0f));
    auto* ball = rocket->AddComponent<platform::SphereCollider>();
    ball->SetRadius(0.02f);
    ball->SetTrigger(true);
    // The game's rocket starts at scale 25 and grows 25 a second.
    rocket->GetTransform().SetLocalScale(Vec3(25.0f));
    auto* bullet = rocket->AddComponent<game::BoomstickBullet>();
    bullet->Fire(Vec3(0.0f, 0.0f, 1.0f), 20.0f, explosion);
    const platform::Ref<platform::GameObject> flying(rocket);

    world.RunSeconds(0.5);
    EXPECT_TRUE(first->IsDead());
    EXPECT_TRUE(second->IsDead());
    EXPECT_EQ(world.SoundPlays("Explosion"), 1);
    EXPECT_EQ(explosion->PlayCount(), 1);
    // The guard it passed first set nothing off: it blew up at the contestants.
    EXPECT_GT(blast->GetTransform().Position().z, 6.0f);
    // 0.6 s after its first contact it is gone.
    world.RunSeconds(0.5);
    EXPECT_EQ(flying.Get(), nullptr);
    EXPECT_EQ(world.SavedInt("totalKill"), 2);
}

}  // namespace
}  // namespace contestants_test
