#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WeaponsWorld.h"
#include "level/GameComponents.h"
#include "platform/data/Assets.h"
#include "platform/data/CoreComponents.h"
#include "platform/render/components/Beam.h"
#include "platform/render/components/RenderComponents.h"
#include "weapons/Minigun.h"
#include "weapons/RayDriver.h"

namespace weapons_test {
namespace {

using platform::Vec3;

// A rapid-fire gun in hand, a shot every 0.125 s (8 frames of 1/64 s) once
// spun up, zooming to 30 degrees; with a beam template for RayDriver.
template <class GunType>
struct RapidRig {
    RapidRig() {
        platform::RegisterCoreComponents();
        platform::RegisterRenderComponents();
        game::RegisterGameComponents();
        w.engine.AddSystem(std::make_unique<platform::Assets>(FREEZESHOT_SOURCE_ASSETS));
        platform::GameObject* object = w.scene.CreateObject("Gun", &w.fire->GetGameObject());
        object->AddComponent<platform::Animator>();
        overlay = w.scene.CreateObject("Crosshair");
        overlay->SetActive(false);
        w.scene.BeginBatch();
        gun = object->AddComponent<GunType>();
        gun->m_scopeImage = overlay;
        gun->m_scopeFOV = 30.0f;
        gun->m_fireRate = 0.125f;
        if constexpr (std::is_same_v<GunType, game::RayDriver>) {
            gun->FirePoint = w.scene.CreateObject("FirePoint", object);
            gun->Prefabs = {"templates/effects/LaserBeam"};
        }
        w.scene.EndBatch();
        w.AddScope({object})->fovUpdate = 0.0f;
        w.engine.GetPrefs().SetString("currentMainGun", "Gun");
        w.Begin();
        // Past the first spin-up, which is shorter by m_fireRate.
        HoldFor(8);
        Let();
    }
    void HoldFor(int frames) {
        w.Press();
        w.Step(frames);
    }
    void Let() {
        w.Release();
        w.Step();
    }
    int Plays(size_t from, const std::string& name) {
        const std::vector<std::string> played = w.Played(from);
        return static_cast<int>(std::count(played.begin(), played.end(), name));
    }

    WeaponsWorld w;
    GunType* gun = nullptr;
    platform::GameObject* overlay = nullptr;
};

TEST(RapidFire, ASpinUpFiresNothingThenOneShotAnIntervalWhileHeldAndTheReleaseStopsTheSound) {
    RapidRig<game::Minigun> rig;
    WeaponsWorld& w = rig.w;
    EXPECT_TRUE(rig.overlay->ActiveSelf());  // shown for as long as the gun is out
    const int firedBefore = w.Pref("shotsFired");

    // Released before 1.5 s: zoomed while held, the start sound, no shot.
    size_t mark = w.Mark();
    rig.HoldFor(95);
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 30.0f);
    EXPECT_TRUE(w.scope->CurrentGunComponent()->GetComponent<platform::Animator>()->GetBool("Scoped"));
    rig.Let();
    EXPECT_EQ(w.Pref("shotsFired"), firedBefore);
    EXPECT_EQ(rig.Plays(mark, "MachinegunStart"), 1);
    EXPECT_EQ(rig.Plays(mark, "MachinegunMid"), 0);
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);

    // Held 1.5 s + 10 intervals: ten shots, the firing sound once, then
    // stopped on the release.
    mark = w.Mark();
    rig.HoldFor(96);
    EXPECT_EQ(w.Pref("shotsFired"), firedBefore);
    EXPECT_EQ(rig.Plays(mark, "MachinegunMid"), 1);
    rig.HoldFor(80);
    EXPECT_EQ(w.Pref("shotsFired"), firedBefore + 10);
    EXPECT_EQ(w.Pref("shotsMiss"), firedBefore + 10);
    EXPECT_EQ(rig.Plays(mark, "MachinegunMid"), 1);
    rig.Let();
    const std::vector<std::string> sounds = w.Events(mark, "sound");
    EXPECT_EQ(sounds.back(), "stop MachinegunMid");
    EXPECT_FLOAT_EQ(rig.gun->SpinUpTime(), 0.0f);

    // The red light's nudge does nothing to a rapid-fire gun's zoom.
    rig.gun->UpdateScopeView(-5.0f);
    rig.HoldFor(2);
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 30.0f);
    rig.Let();
}

TEST(RapidFire, WithFramesLongerThanTheIntervalItFiresOnceAFrame) {
    RapidRig<game::Minigun> rig;
    WeaponsWorld& w = rig.w;
    w.Press();
    for (int i = 0; i < 10; ++i) {
        w.engine.Frame(0.25);  // twice the interval
    }
    // The sixth frame ends the 1.5 s spin-up and fires; so does every later one.
    EXPECT_EQ(w.Pref("shotsFired"), 5);
}

TEST(RapidFire, APressTheTouchFilterRefusedNeverFiresItsReleaseOnlyResets) {
    RapidRig<game::Minigun> rig;
    WeaponsWorld& w = rig.w;
    const size_t mark = w.Mark();
    w.input->PointerDown(platform::Vec2(10.0f, 10.0f));  // waitRaycast stays false
    w.Step(200);
    EXPECT_EQ(w.Pref("shotsFired"), 0);
    EXPECT_EQ(rig.Plays(mark, "MachinegunStart"), 0);
    rig.Let();
    EXPECT_EQ(w.Events(mark, "sound"), std::vector<std::string>{});
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
}

TEST(RayDriver, TheBeamComesAfterTheSpinUpFadesOnReleaseAndOutlivesBeingPutAway) {
    RapidRig<game::RayDriver> rig;
    WeaponsWorld& w = rig.w;
    platform::GameObject* target = w.BoxAhead("Target", 20.0f);
    rig.HoldFor(95);
    EXPECT_EQ(rig.gun->Instance.Get(), nullptr);
    rig.HoldFor(10);
    platform::GameObject* beam = rig.gun->Instance.Get();
    ASSERT_NE(beam, nullptr);
    ASSERT_NE(rig.gun->LaserScript.Get(), nullptr);
    EXPECT_EQ(rig.gun->LaserScript2.Get(), nullptr);
    EXPECT_EQ(beam->GetTransform().Parent(), &rig.gun->GetTransform());
    // Each shot turns FirePoint toward the hit, raised 3 and moved 3 along -x,
    // and the beam ends on the hit itself.
    const Vec3 hit(0.0f, 0.0f, 19.5f);
    const Vec3 aim =
        glm::normalize(hit + Vec3(-3.0f, 3.0f, 0.0f) - rig.gun->FirePoint->GetTransform().Position());
    EXPECT_NEAR(glm::dot(rig.gun->FirePoint->GetTransform().Forward(), aim), 1.0f, 1e-4f);
    EXPECT_NEAR(rig.gun->LaserScript->length, 19.5f, 0.01f);
    (void)target;

    // Put away while live, and back: the old beam shows; no second one.
    const platform::Ref<platform::GameObject> first(beam);
    w.scope->ChangeGun();  // no secondary gun: nothing in hand
    EXPECT_FALSE(first->ActiveInHierarchy());
    w.scope->ChangeGun();
    EXPECT_TRUE(first->ActiveInHierarchy());
    rig.HoldFor(100);
    EXPECT_EQ(rig.gun->Instance.Get(), first.Get());
    // The release fades it and it goes a second later.
    rig.Let();
    EXPECT_TRUE(rig.gun->LaserScript->Fading());
    w.Step(62);
    EXPECT_NE(first.Get(), nullptr);
    w.Step(2);
    EXPECT_EQ(first.Get(), nullptr);
}

}  // namespace
}  // namespace weapons_test
