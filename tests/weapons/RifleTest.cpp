#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WeaponsWorld.h"
#include "weapons/Headbanger.h"
#include "weapons/Punisher.h"
#include "weapons/SerialKiller.h"
#include "weapons/SerialNightmare.h"
#include "weapons/Sniper.h"

namespace weapons_test {
namespace {

using game::ScopedRifle;
using game::TouchState;

using MakeRifle = std::function<ScopedRifle*(WeaponsWorld&)>;

// One rifle in hand, driven by the loadout after every frame; the red
// light's scope nudge is off so that only the rifle changes the view.
struct RifleRig {
    explicit RifleRig(const MakeRifle& make) {
        w.AddMouseLook(100.0f);
        rifle = make(w);
        w.AddScope({&rifle->GetGameObject()})->fovUpdate = 0.0f;
        w.engine.GetPrefs().SetString("currentMainGun", "Gun");
        w.Begin();
    }
    bool Overlay() const { return rifle->scopeImage->ActiveSelf(); }
    bool ModelView() const { return rifle->weaponCamera->ActiveSelf(); }
    bool ScopedAnimation() const { return rifle->GetComponent<platform::Animator>()->GetBool("Scoped"); }
    bool TouchOn() const { return w.manager->CurrentTouchState() == TouchState::TouchEnabled; }

    WeaponsWorld w;
    ScopedRifle* rifle = nullptr;
};

template <class Rifle>
MakeRifle Make(bool russian = false) {
    return [russian](WeaponsWorld& w) -> ScopedRifle* {
        return w.AddRifle<Rifle>("Gun", [russian](Rifle& r) { r.russian = russian; });
    };
}

struct RifleCase {
    const char* label;
    MakeRifle make;
    std::vector<std::string> shotSounds;
    bool singleShot;
};

const std::vector<RifleCase>& Rifles() {
    static const std::vector<RifleCase> cases{
        {"Sniper", Make<game::Sniper>(), {"Sniper", "Reload"}, true},
        {"Sniper russian", Make<game::Sniper>(true), {"ClassicRussian"}, true},
        {"Punisher", Make<game::Punisher>(), {"Punisher", "Reload"}, true},
        {"Headbanger", Make<game::Headbanger>(), {"Headbanger", "Reload"}, false},
        {"SerialKiller", Make<game::SerialKiller>(), {"SerialKiller"}, false},
        {"SerialNightmare", Make<game::SerialNightmare>(), {"SerialNightmare"}, false},
    };
    return cases;
}

// preScopeTime 0.125 s = 8 frames, postFireTime 0.25 s = 16, fireRate 0.5 s = 32.
TEST(ScopedRifle, PressScopesReleaseFiresThenTheGunWaitsOutItsStyle) {
    for (const RifleCase& c : Rifles()) {
        SCOPED_TRACE(c.label);
        RifleRig rig(c.make);
        WeaponsWorld& w = rig.w;
        ASSERT_TRUE(rig.rifle->CanFire());
        ASSERT_TRUE(rig.rifle->GetGameObject().ActiveSelf());

        w.Press();
        w.Step();
        EXPECT_TRUE(rig.rifle->CanScope());
        EXPECT_FALSE(rig.rifle->CanFire());
        EXPECT_TRUE(rig.ScopedAnimation());
        EXPECT_FALSE(rig.Overlay());
        EXPECT_EQ(w.FramesUntil([&] { return rig.Overlay(); }), 8);
        EXPECT_FALSE(rig.ModelView());
        EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 20.0f);
        EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 50.0f);

        w.Step(4);
        const size_t mark = w.Mark();
        w.Release();
        w.Step();
        EXPECT_EQ(w.Played(mark), c.shotSounds);
        EXPECT_EQ(w.Pref("shotsFired"), 1);
        EXPECT_TRUE(w.look->Shaking());
        EXPECT_EQ(rig.TouchOn(), !c.singleShot);

        if (c.singleShot) {
            EXPECT_EQ(w.FramesUntil([&] { return !rig.Overlay(); }), 16);
            EXPECT_TRUE(rig.ModelView());
            EXPECT_FALSE(rig.ScopedAnimation());
            EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
            EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 100.0f);
            EXPECT_TRUE(rig.TouchOn());
            EXPECT_EQ(w.FramesUntil([&] { return rig.rifle->CanFire(); }), 32);
        } else {
            EXPECT_EQ(w.FramesUntil([&] { return rig.rifle->CanFire(); }), 32);
            // The scope stays up until the gun is put away.
            EXPECT_TRUE(rig.Overlay());
            EXPECT_TRUE(rig.ScopedAnimation());
            EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 20.0f);
            EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 50.0f);
        }
    }
}

TEST(ScopedRifle, APressHeldThroughTheWaitScopesTheMomentTheGunIsReadyATapInsideItIsLost) {
    for (const RifleCase& c : Rifles()) {
        SCOPED_TRACE(c.label);
        {
            RifleRig rig(c.make);
            WeaponsWorld& w = rig.w;
            w.Press();
            w.Step(2);
            w.Release();
            w.Step();
            // The touch filter takes a new press on a single-shot rifle only
            // once its scope is down and touch is on again.
            const int readyAfter = c.singleShot ? 16 + 32 : 32;
            const int pressAfter = c.singleShot ? 20 : 5;
            w.Step(pressAfter);
            w.Press();
            const int scoped = w.FramesUntil([&] { return rig.rifle->CanScope(); });
            EXPECT_EQ(scoped, readyAfter - pressAfter);
            EXPECT_FALSE(rig.rifle->CanFire());
        }
        {
            RifleRig rig(c.make);
            WeaponsWorld& w = rig.w;
            w.Press();
            w.Step(2);
            w.Release();
            w.Step(6);
            w.Press();
            w.Step(2);
            w.Release();
            w.Step(80);
            EXPECT_TRUE(rig.rifle->CanFire());
            EXPECT_FALSE(rig.rifle->CanScope());
            EXPECT_EQ(w.Pref("shotsFired"), 1);
        }
    }
}

TEST(ScopedRifle, AQuickTapOnASingleShotRifleFiresAtOnceAndTheScopeComesUpOnItsOwnTime) {
    struct Case {
        float preScopeTime;
        int overlayAfterRelease;
        // Frames after the scope came up until it drops; -1: it stays up.
        int dropsAfter;
    };
    // A scope-in that falls after the scope-out (0.5 - 1/64 > 0.25 s) stays up.
    for (const Case& c : {Case{0.125f, 7, 9}, Case{0.5f, 31, -1}}) {
        SCOPED_TRACE(c.preScopeTime);
        RifleRig rig([&c](WeaponsWorld& w) -> ScopedRifle* {
            return w.AddRifle<game::Sniper>("Gun",
                                            [&c](game::Sniper& r) { r.preScopeTime = c.preScopeTime; });
        });
        WeaponsWorld& w = rig.w;
        w.Press();
        w.Step();
        w.Release();
        w.Step();
        EXPECT_EQ(w.Pref("shotsFired"), 1);
        EXPECT_FALSE(rig.Overlay());
        EXPECT_EQ(w.FramesUntil([&] { return rig.Overlay(); }), c.overlayAfterRelease);
        EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 20.0f);
        EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 50.0f);
        EXPECT_EQ(w.FramesUntil([&] { return !rig.Overlay(); }, 200), c.dropsAfter);
        EXPECT_TRUE(rig.TouchOn());
    }
}

TEST(ScopedRifle, ARedLightNarrowsARaisedStayScopedViewAtOnceAndASingleShotOneAtItsNextScopeIn) {
    struct Case {
        const char* label;
        MakeRifle make;
        float viewAtOnce;
    };
    for (const Case& c :
         {Case{"Headbanger", Make<game::Headbanger>(), 15.0f}, Case{"Sniper", Make<game::Sniper>(), 20.0f}}) {
        SCOPED_TRACE(c.label);
        RifleRig rig(c.make);
        WeaponsWorld& w = rig.w;
        w.Press();
        w.Step(10);
        ASSERT_FLOAT_EQ(w.camera->FieldOfView(), 20.0f);
        rig.rifle->UpdateScopeView(-5.0f);
        EXPECT_FLOAT_EQ(rig.rifle->scopeFOV, 15.0f);
        EXPECT_FLOAT_EQ(w.camera->FieldOfView(), c.viewAtOnce);

        w.Release();
        w.FramesUntil([&] { return rig.rifle->CanFire(); });
        w.Press();
        w.Step(10);
        EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 15.0f);
    }
}

// Map 5 starts at 10 degrees and every red light takes 2 off: from the sixth
// red on the view once had a field of view of 0 or less.
TEST(ScopedRifle, RedLightsNarrowTheScopeToAFloorAndNoFurther) {
    constexpr float floor = game::ScopedRifle::kNarrowestScopeFOV;
    struct Case {
        float start;
        float step;
        int reds;
        float after;
    };
    for (const Case& c : {Case{10.0f, -2.0f, 2, 6.0f}, Case{10.0f, -2.0f, 3, floor},
                          Case{10.0f, -2.0f, 12, floor}, Case{floor + 0.5f, -2.0f, 1, floor},
                          Case{3.0f, -2.0f, 4, 3.0f}, Case{floor, 2.0f, 1, floor + 2.0f}}) {
        SCOPED_TRACE(testing::Message() << c.start << " by " << c.step << " x" << c.reds);
        RifleRig rig(Make<game::Headbanger>());
        rig.rifle->SetScopeFOV(c.start);
        for (int red = 0; red < c.reds; ++red) {
            rig.rifle->UpdateScopeView(c.step);
        }
        EXPECT_FLOAT_EQ(rig.rifle->scopeFOV, c.after);
        rig.w.Press();
        rig.w.Step(10);
        EXPECT_FLOAT_EQ(rig.w.camera->FieldOfView(), c.after);
    }
}

TEST(ScopedRifle, PuttingASingleShotRifleAwayDuringItsHoldRestoresEverythingAndItComesBackReady) {
    RifleRig rig(Make<game::Sniper>());
    WeaponsWorld& w = rig.w;
    w.Press();
    w.Step(10);
    w.Release();
    w.Step(3);
    ASSERT_FALSE(rig.TouchOn());
    ASSERT_FLOAT_EQ(w.camera->FieldOfView(), 20.0f);

    rig.rifle->DeActivateGun();
    EXPECT_FALSE(rig.rifle->GetGameObject().ActiveSelf());
    EXPECT_FALSE(rig.Overlay());
    EXPECT_TRUE(rig.ModelView());
    EXPECT_FALSE(rig.ScopedAnimation());
    EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 100.0f);
    EXPECT_TRUE(rig.TouchOn());
    EXPECT_FALSE(rig.rifle->CanFire());

    rig.rifle->ActivateGun();
    EXPECT_TRUE(rig.rifle->CanFire());
    // The dropped post-shot step never comes back to switch touch or the scope.
    w.manager->DisableTouch();
    w.Step(80);
    EXPECT_FALSE(rig.TouchOn());
    EXPECT_TRUE(rig.rifle->CanFire());
}

TEST(ScopedRifle, WithoutAMainCameraEveryRifleStillScopesFiresAndIsPutAway) {
    for (const RifleCase& c : Rifles()) {
        SCOPED_TRACE(c.label);
        WeaponsWorld w;
        w.camera->GetGameObject().SetTag("Untagged");
        w.AddMouseLook();
        ScopedRifle* rifle = c.make(w);
        w.AddScope({&rifle->GetGameObject()});
        w.engine.GetPrefs().SetString("currentMainGun", "Gun");
        w.Begin();
        w.Press();
        w.Step(10);
        EXPECT_TRUE(rifle->scopeImage->ActiveSelf());
        w.Release();
        w.Step(3);
        rifle->DeActivateGun();
        EXPECT_EQ(w.Pref("shotsFired"), 1);
        EXPECT_EQ(w.Pref("shotsMiss"), 1);
        EXPECT_FLOAT_EQ(w.camera->FieldOfView(), 60.0f);
    }
}

}  // namespace
}  // namespace weapons_test
