#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WeaponsWorld.h"
#include "presentation/PlayerSettings.h"

namespace weapons_test {
namespace {

// Degrees per frame of a finger resting in an edge zone: 7.5 x 100 x 1/64.
constexpr float kEdgeTurn = 7.5f * 100.0f / 64.0f;

float Yaw(const platform::GameObject& object) {
    const platform::Vec3 f = object.GetTransform().Forward();
    return glm::degrees(std::atan2(f.x, f.z));
}

float Pitch(const platform::GameObject& object) {
    return glm::degrees(std::asin(object.GetTransform().Forward().y));
}

// The direction cues asked of the screens since `from`.
std::vector<std::string> Cues(WeaponsWorld& w, size_t from) {
    std::vector<std::string> cues;
    for (const std::string& op : w.Events(from, "ui")) {
        if (op.find("Move") != std::string::npos) {
            cues.push_back(op);
        }
    }
    return cues;
}

struct AimWorld : WeaponsWorld {
    AimWorld() {
        AddMouseLook(100.0f);
        Begin();
    }
    // One step of scripted aim, fed as the script player feeds it.
    bool AimStep(platform::GameObject& target, platform::PointerKind kind = platform::PointerKind::Finger) {
        const game::MouseLook::AimStep step = look->AimStepToward(target, kind);
        step.FeedTo(*input, kind);
        return step.onTarget;
    }
};

TEST(AimControl, AFingerRestingInAnEdgeZoneTurnsTheViewEveryFrameAndHoldsItsCueUntilLifted) {
    const float width = 1280.0f;
    const float height = 720.0f;
    struct Case {
        const char* label;
        platform::Vec2 at;
        float yawPerFrame;
        float verticalPerFrame;
        std::vector<std::string> cuesPerFrame;
        // What lifting the finger there takes away, once.
        std::vector<std::string> cuesOnLift;
    };
    const std::vector<Case> cases{
        {"middle", {640.0f, 360.0f}, 0.0f, 0.0f, {}, {}},
        {"left zone", {100.0f, 360.0f}, -kEdgeTurn, 0.0f, {"OpenMoveLeftUI"}, {"CloseMoveHorizontalUI"}},
        {"left zone's inner edge",
         {width / 11.0f, 360.0f},
         -kEdgeTurn,
         0.0f,
         {"OpenMoveLeftUI"},
         {"CloseMoveHorizontalUI"}},
        {"right zone's inner edge",
         {width - width / 11.0f, 360.0f},
         kEdgeTurn,
         0.0f,
         {"OpenMoveRightUI"},
         {"CloseMoveHorizontalUI"}},
        {"just left of the right zone", {1163.0f, 360.0f}, 0.0f, 0.0f, {}, {}},
        {"bottom zone's top edge",
         {640.0f, height / 10.0f},
         0.0f,
         kEdgeTurn,
         {"OpenMoveBottomUI"},
         {"CloseMoveVerticalUI"}},
        {"just above the bottom zone", {640.0f, 73.0f}, 0.0f, 0.0f, {}, {}},
        {"top edge: no zone", {640.0f, 719.0f}, 0.0f, 0.0f, {}, {}},
        {"bottom-left corner",
         {50.0f, 40.0f},
         -kEdgeTurn,
         kEdgeTurn,
         {"OpenMoveLeftUI", "OpenMoveBottomUI"},
         {"CloseMoveHorizontalUI", "CloseMoveVerticalUI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AimWorld w;
        size_t mark = w.Mark();
        w.Press(c.at);
        w.Step(4);
        EXPECT_NEAR(Yaw(*w.player), 4.0f * c.yawPerFrame, 1e-3f);
        EXPECT_NEAR(w.look->VerticalLookRotation(), 4.0f * c.verticalPerFrame, 1e-3f);
        // The vertical angle is the body's: a positive angle looks up.
        EXPECT_NEAR(Pitch(*w.body), 4.0f * c.verticalPerFrame, 1e-3f);
        std::vector<std::string> expected;
        for (int i = 0; i < 4; ++i) {
            expected.insert(expected.end(), c.cuesPerFrame.begin(), c.cuesPerFrame.end());
        }
        EXPECT_EQ(Cues(w, mark), expected);
        // The release frame still rests in the zone; the next takes the cue away.
        w.Release();
        w.Step();
        mark = w.Mark();
        w.Step(3);
        EXPECT_EQ(Cues(w, mark), c.cuesOnLift);
    }
}

TEST(AimControl, DragsTurnBySensitivityAndTheVerticalAngleStopsAtFifty) {
    struct Case {
        const char* label;
        bool scoped;
        platform::Vec2 dragPerFrame;
        int frames;
        float yaw;
        float vertical;
    };
    // 6 px at 100 is 10 degrees, at any frame rate (these frames are 1/64 s);
    // scoped, half of it.
    const std::vector<Case> cases{
        {"right", false, {6.0f, 0.0f}, 3, 30.0f, 0.0f},
        {"left, scoped", true, {-6.0f, 0.0f}, 3, -15.0f, 0.0f},
        {"up looks down", false, {0.0f, 6.0f}, 2, 0.0f, -20.0f},
        {"far up stops at -50", false, {0.0f, 8.0f}, 10, 0.0f, -50.0f},
        {"far down stops at 50", false, {0.0f, -8.0f}, 10, 0.0f, 50.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AimWorld w;
        if (c.scoped) {
            w.look->ChangeToScopeSensitivity();
        }
        platform::Vec2 at(640.0f, 360.0f);
        w.Press(at);
        w.Step();
        for (int i = 0; i < c.frames; ++i) {
            at += c.dragPerFrame;
            w.input->PointerMove(at);
            w.Step();
        }
        EXPECT_NEAR(Yaw(*w.player), c.yaw, 1e-3f);
        EXPECT_NEAR(w.look->VerticalLookRotation(), c.vertical, 1e-3f);
        EXPECT_NEAR(Pitch(*w.body), c.vertical, 1e-3f);
        // Holding still afterwards turns nothing.
        w.Step(3);
        EXPECT_NEAR(Yaw(*w.player), c.yaw, 1e-3f);
    }
}

// A finger drags the picture (up looks down); a mouse moves the view as on a
// desktop (up looks up), with its button held or, held in the window, by its
// movement alone; the invert setting swaps what up does for each. Right
// turns right for all of them.
TEST(AimControl, UpLooksUpWithAMouseAndDownWithAFingerAndInvertSwapsEach) {
    enum class How { Finger, MouseDrag, MouseLook };
    struct Case {
        const char* label;
        How how;
        bool invert;
        bool looksUp;
    };
    const std::vector<Case> cases{
        {"finger", How::Finger, false, false},
        {"finger, inverted", How::Finger, true, true},
        {"mouse drag", How::MouseDrag, false, true},
        {"mouse drag, inverted", How::MouseDrag, true, false},
        {"held-in mouse", How::MouseLook, false, true},
        {"held-in mouse, inverted", How::MouseLook, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AimWorld w;
        game::PlayerSettings settings;
        settings.invertY = c.invert;
        w.look->ApplyAimSettings(settings);
        const float pixels = c.how == How::Finger ? 6.0f : 60.0f;
        const platform::Vec2 at(640.0f, 360.0f);
        if (c.how == How::MouseLook) {
            w.Step();
        } else {
            w.input->PointerDown(
                at, c.how == How::Finger ? platform::PointerKind::Finger : platform::PointerKind::Mouse);
            w.Step();
        }
        const platform::Vec3 before = w.body->GetTransform().Forward();
        for (int i = 1; i <= 2; ++i) {
            if (c.how == How::MouseLook) {
                w.input->Look({pixels, pixels});
            } else {
                w.input->PointerMove(at + platform::Vec2(pixels, pixels) * static_cast<float>(i));
            }
            w.Step();
        }
        const platform::Vec3 after = w.body->GetTransform().Forward();
        EXPECT_EQ(after.y > before.y + 0.05f, c.looksUp) << before.y << " to " << after.y;
        EXPECT_EQ(after.y < before.y - 0.05f, !c.looksUp) << before.y << " to " << after.y;
        EXPECT_GT(Yaw(*w.player), 1.0f) << "turned right";
    }
}

TEST(AimControl, AMouseTurnsByItsOwnShareOfAFingersPixelInDragsAndEdgeZones) {
    struct Case {
        const char* label;
        platform::Vec2 press;
        platform::Vec2 move;  // the next frame's position
        int frames;           // after the move
        float yaw;
    };
    // 20 counts at 100 x 1/60 x 0.03 is 1 degree; an edge zone turns
    // 7.5 x 100 x 0.03 degrees a second.
    const float edge = 7.5f * 100.0f * 0.03f / 64.0f;
    const std::vector<Case> cases{
        {"drag right", {640.0f, 360.0f}, {660.0f, 360.0f}, 0, 1.0f},
        {"drag left, then still", {640.0f, 360.0f}, {600.0f, 360.0f}, 5, -2.0f},
        {"resting in the right zone", {1270.0f, 360.0f}, {1270.0f, 360.0f}, 9, 11.0f * edge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AimWorld w;
        w.input->PointerDown(c.press, platform::PointerKind::Mouse);
        w.Step();
        w.input->PointerMove(c.move);
        w.Step(1 + c.frames);
        EXPECT_NEAR(Yaw(*w.player), c.yaw, 1e-4f);
    }
}

TEST(AimControl, ScopedAMouseSettlesOnAFarHeadInWholeCountsWhereAFingersScaleJumpsPast) {
    // A head 0.12 m across the middle at the far end of a course: a fifth
    // of a degree wide from the tower.
    struct Case {
        const char* label;
        float mouseAimScale;
        bool settles;
    };
    for (const Case& c :
         {Case{"the mouse's own scale", 0.03f, true}, Case{"a finger's scale", 1.0f, false}}) {
        SCOPED_TRACE(c.label);
        AimWorld w;
        w.look->mouseAimScale = c.mouseAimScale;
        w.look->ChangeToScopeSensitivity();
        const float yaw = glm::radians(7.3f);
        const float rise = glm::radians(-3.1f);
        platform::GameObject* head = w.scene.CreateObject("Head");
        head->GetTransform().SetPosition(69.0f * platform::Vec3(std::cos(rise) * std::sin(yaw),
                                                                std::sin(rise),
                                                                std::cos(rise) * std::cos(yaw)));
        head->AddComponent<platform::SphereCollider>()->SetRadius(0.12f);
        int frames = 0;
        bool hit = false;
        while (!(hit = w.AimStep(*head, platform::PointerKind::Mouse)) && frames < 600) {
            const platform::Vec2 at = w.input->FedPointerPosition();
            ASSERT_EQ(at, glm::floor(at)) << "a mouse moved by part of a count";
            w.Step();
            ++frames;
        }
        EXPECT_EQ(hit, c.settles) << frames << " frames";
    }
}

TEST(AimControl, EachFrameWithAFingerDownLogsItsHorizontalMovementInADebugTraceOnly) {
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "asked for debug lines" : "by default");
        AimWorld w;
        w.engine.GetLog().SetTraceDebug(debug);
        w.Press({640.0f, 360.0f});
        w.Step();
        const size_t mark = w.Mark();
        w.input->PointerMove({652.5f, 360.0f});
        w.Step();
        w.Step();
        const std::vector<std::string> expected =
            debug ? std::vector<std::string>{"12.5", "0"} : std::vector<std::string>{};
        EXPECT_EQ(w.Events(mark, "log"), expected);
    }
}

TEST(AimControl, ScopeSensitivityIsAlwaysHalfTheBaseTakenAtCreation) {
    WeaponsWorld w;
    w.AddMouseLook(80.0f);
    w.Begin();
    w.look->ChangeToScopeSensitivity();
    w.look->ChangeToScopeSensitivity();
    EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 40.0f);
    w.look->IncreaseSensitivity();
    EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 40.0f);
    w.look->ResetSensitivity();
    EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 80.0f);
    w.look->IncreaseSensitivity();
    EXPECT_FLOAT_EQ(w.look->mouseSensitivity, 80.0f);
}

TEST(AimControl, ForASecondAfterEachKickDragsAndCuesAreIgnoredAndTheKickPlaysBack) {
    AimWorld w;
    const platform::Quat rest = w.player->GetTransform().Rotation();
    w.look->ShakeCamera({-4.0f, 0.0f, 0.0f}, 0.0625f);
    w.Step(2);
    EXPECT_GT(Pitch(*w.player), 0.0f);  // kicked up

    const size_t mark = w.Mark();
    w.Press({30.0f, 360.0f});  // in the left zone
    w.Step(20);
    EXPECT_TRUE(w.look->Shaking());
    EXPECT_TRUE(Cues(w, mark).empty());
    EXPECT_FALSE(w.look->FingerAtTheEdgeX());
    // Played out and back after 2 x 0.0625 s.
    EXPECT_NEAR(std::abs(glm::dot(w.player->GetTransform().Rotation(), rest)), 1.0f, 1e-6f);

    // A second kick half-way does not stretch the first one's second.
    w.Step(10);
    w.look->ShakeCamera({-4.0f, 0.0f, 0.0f}, 0.0625f);
    EXPECT_EQ(w.FramesUntil([&] { return !w.look->Shaking(); }), 64 - 2 - 20 - 10);
    w.Step();
    EXPECT_EQ(Cues(w, mark).front(), "OpenMoveLeftUI");
    EXPECT_LT(Yaw(*w.player), -1.0f);
}

TEST(AimControl, OutsidePlayNeitherFingersNorTheBossTurnTheView) {
    struct Case {
        const char* label;
        bool start;
        bool end;
    };
    for (const Case& c : {Case{"Pause", false, false}, Case{"GameEnd", true, true}}) {
        SCOPED_TRACE(c.label);
        WeaponsWorld w;
        w.AddMouseLook();
        w.Step();
        if (c.start) {
            w.manager->GameStart();
        }
        if (c.end) {
            w.manager->LevelFailed();
        }
        ASSERT_NE(w.manager->CurrentState(), game::GameState::Play);
        const size_t mark = w.Mark();
        w.look->LookAtTheBoss({100.0f, 0.0f, 0.0f});
        w.Press({30.0f, 30.0f});
        w.Step(10);
        EXPECT_NEAR(Yaw(*w.player), 0.0f, 1e-5f);
        EXPECT_NEAR(w.look->VerticalLookRotation(), 0.0f, 1e-5f);
        EXPECT_TRUE(Cues(w, mark).empty());
    }
}

TEST(AimControl, TheBossTurnRunsOneSecondAtFortyDegreesASecond) {
    {
        AimWorld w;
        w.look->LookAtTheBoss({100.0f, 0.0f, 0.0f});
        EXPECT_EQ(w.FramesUntil([&] { return !w.look->LookingAtTheBoss(); }), 64);
        EXPECT_NEAR(Yaw(*w.player), 40.0f, 1e-3f);
        w.Step(30);
        EXPECT_NEAR(Yaw(*w.player), 40.0f, 1e-3f);
    }
    {
        // A boss within reach is faced exactly and no further.
        AimWorld w;
        w.look->LookAtTheBoss({10.0f, 0.0f, 10.0f * std::sqrt(3.0f)});
        w.Step(64);
        EXPECT_NEAR(Yaw(*w.player), 30.0f, 1e-3f);
    }
}

// The scripted aim moves the finger, so it converges through the game's own
// input step: no edge zone, sensitivity and vertical limit in force.
TEST(AimControl, ScriptedAimDragsTheViewOntoTheTargetLikeAFinger) {
    struct Case {
        const char* label;
        float yaw;
        float elevation;
        bool scoped;
        bool reachable;
    };
    const std::vector<Case> cases{
        {"ahead right, above", 30.0f, 10.0f, false, true},
        {"behind left, below", -120.0f, -20.0f, false, true},
        {"scoped", 45.0f, 0.0f, true, true},
        {"above the vertical limit", 0.0f, 75.0f, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        AimWorld w;
        if (c.scoped) {
            w.look->ChangeToScopeSensitivity();
        }
        const float yaw = glm::radians(c.yaw);
        const float rise = glm::radians(c.elevation);
        platform::GameObject* root = w.scene.CreateObject("Target");
        root->GetTransform().SetPosition(20.0f * platform::Vec3(std::cos(rise) * std::sin(yaw),
                                                                std::sin(rise),
                                                                std::cos(rise) * std::cos(yaw)));
        platform::GameObject* part = w.scene.CreateObject("Part", root);
        part->AddComponent<platform::BoxCollider>()->SetSize(platform::Vec3(1.0f));
        const size_t mark = w.Mark();

        int frames = 0;
        bool hit = false;
        while (!(hit = w.AimStep(*root)) && frames < 300) {
            w.Step();
            ++frames;
        }
        EXPECT_EQ(hit, c.reachable);
        EXPECT_TRUE(w.input->PointerIsDown());
        for (const std::string& cue : Cues(w, mark)) {
            EXPECT_EQ(cue.rfind("Close", 0), 0u) << cue;
        }
        if (c.reachable) {
            EXPECT_LT(frames, 90);
            platform::RaycastHit aim;
            ASSERT_TRUE(w.fire->CastAimRay(aim));
            EXPECT_EQ(aim.gameObject, part);
        } else {
            EXPECT_FLOAT_EQ(w.look->VerticalLookRotation(), 50.0f);
        }
    }
}

TEST(AimControl, ScriptedAimPutsAFingerDownFirstAndWaitsOutAKick) {
    AimWorld w;
    platform::GameObject* target = w.BoxAhead("Target", 20.0f);
    target->GetTransform().SetPosition({20.0f, 0.0f, 0.0f});
    EXPECT_FALSE(w.AimStep(*target));
    ASSERT_TRUE(w.input->PointerIsDown());
    EXPECT_EQ(w.input->FedPointerPosition(), platform::Vec2(640.0f, 360.0f));
    w.Step();

    w.look->ShakeCamera({-1.0f, 0.0f, 0.0f}, 0.0625f);
    EXPECT_FALSE(w.AimStep(*target));
    EXPECT_EQ(w.input->FedPointerPosition(), platform::Vec2(640.0f, 360.0f));
    w.Step(70);
    EXPECT_FALSE(w.AimStep(*target));
    EXPECT_GT(w.input->FedPointerPosition().x, 640.0f);
}

}  // namespace
}  // namespace weapons_test
