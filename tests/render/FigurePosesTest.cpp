#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "FigureBuilder.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"
#include "platform/render/FigurePose.h"
#include "platform/render/components/FigurePoses.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

// A figure's poses as a scene file gives them.
class FigurePosesTest : public ::testing::Test {
protected:
    void SetUp() override {
        render_test::RegisterPlatformLooks();
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(LogLevel::Off);
    }

    // The scene's one figure's poses; the message of the refusal in `error`.
    FigurePoses* Load(const std::string& fields, std::string* error = nullptr) {
        nlohmann::json scene = nlohmann::json::parse(
            R"({"format": 1, "objects": [{"name": "Figure", "components": [{"type": "FigurePoses"}]}]})");
        scene["objects"][0]["components"][0]["fields"] = nlohmann::json::parse(fields);
        try {
            ObjectBuilder(engine.ActiveScene(), resources).LoadScene(scene, "scene.json");
        } catch (const DataError& e) {
            if (error != nullptr) {
                *error = e.what();
            }
            return nullptr;
        }
        return engine.ActiveScene().Find("Figure")->GetComponent<FigurePoses>();
    }

    testing_support::TempDir dir;
    Resources resources{dir.Path()};
    Engine engine;
};

TEST_F(FigurePosesTest, OneDescriptionLoadsTakesOverridesAndDumps) {
    std::string error;
    ASSERT_TRUE(engine.Overrides().Parse("FigurePoses.celebrationSeconds=-2", error));
    ASSERT_TRUE(engine.Overrides().Parse(R"(FigurePoses.byState={"Wave": "aim", "Cheer": "dance"})", error));
    FigurePoses* poses = Load(R"({"byState": {"Walk": "run"}, "runCadence": 1.1, "runLean": 20,
                                  "celebrateOn": "Cheer", "celebrationPose": "handsFolded", "celebrationSeconds": 4})",
                              &error);
    ASSERT_NE(poses, nullptr) << error;
    // The override's map replaced the file's; its negative duration was
    // refused, said, and left the file's.
    EXPECT_EQ(poses->PoseFor("Cheer"), PoseKind::Dancing);
    EXPECT_EQ(poses->PoseFor("Wave"), PoseKind::Aiming);
    EXPECT_EQ(poses->PoseFor("Walk"), PoseKind::Standing);
    EXPECT_FLOAT_EQ(poses->celebrationSeconds, 4.0f);
    const auto& lines = engine.GetLog().Captured();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const Log::Line& line) {
        return line.text == "--set FigurePoses: /celebrationSeconds: expected a number of 0 or more, got -2";
    }));
    EXPECT_FLOAT_EQ(poses->gait.cadence, 1.1f);
    EXPECT_FLOAT_EQ(poses->gait.lean, 20.0f);
    EXPECT_EQ(poses->celebrationPose, PoseKind::HandsFolded);

    // A dump names the poses as the file does, and reads back the same.
    const nlohmann::ordered_json dump = WriteFields(*poses);
    EXPECT_EQ(dump["byState"], nlohmann::ordered_json::parse(R"({"Cheer": "dance", "Wave": "aim"})"));
    EXPECT_EQ(dump["celebrationPose"], "handsFolded");
    FigurePoses copy;
    ReadFields(copy, nlohmann::json::parse(dump.dump()), JsonFieldContext{"dump", "", nullptr, true});
    EXPECT_EQ(WriteFields(copy), dump);
}

TEST_F(FigurePosesTest, BadPosesAreRefusedNamingTheFileThePathAndTheProblem) {
    struct Case {
        const char* fields;
        std::string message;
    };
    const std::string at = "scene.json: /objects/0/components/0/fields/";
    const std::string kinds = "stand, handsFolded, run, dance, aim";
    const Case cases[] = {
        {R"({"byState": {"Cheer": "jig"}})", "byState/Cheer: unknown value \"jig\" (one of: " + kinds + ")"},
        {R"({"byState": {"Cheer": true}})", "byState/Cheer: expected one of: " + kinds + ", got a boolean"},
        {R"({"byState": ["run"]})",
         "byState: expected an object mapping names to one of: " + kinds + ", got an array"},
        {R"({"celebrationPose": "Dance"})",
         "celebrationPose: unknown value \"Dance\" (one of: " + kinds + ")"},
        {R"({"celebrationSeconds": -0.5})", "celebrationSeconds: expected a number of 0 or more, got -0.5"},
        {R"({"celebrationSeconds": "10"})", "celebrationSeconds: expected a number, got a string"},
        {R"({"celebrateOn": 1})", "celebrateOn: expected a string, got a number"},
        {R"({"runCadence": [1.4]})", "runCadence: expected a number, got an array"},
        {R"({"cadence": 1.4})", "cadence: unknown field of FigurePoses"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(Load(c.fields, &error), nullptr) << c.fields;
        EXPECT_EQ(error, at + c.message);
    }
}

// The game's figures keep the looks they always had, now that their
// templates say them.
TEST_F(FigurePosesTest, TheGamesFiguresPoseAsTheirTemplatesSay) {
    const Resources game{Resources::FindAssetsDir("", nullptr).value()};
    const FigurePoses none;
    const auto posesOf = [&](const char* figure) -> const FigurePoses& {
        GameObject* made = render_test::InstantiateLook(engine.ActiveScene(), game, figure, Vec3(0.0f));
        const FigurePoses* poses = made != nullptr ? made->GetComponent<FigurePoses>() : nullptr;
        EXPECT_NE(poses, nullptr) << figure;
        return poses != nullptr ? *poses : none;
    };
    const auto poseOf = [&](const char* figure, const std::string& state, float t = 0.5f) {
        const FigurePoses& poses = posesOf(figure);
        return FigurePose::Evaluate(poses.PoseFor(state), poses.gait, t);
    };
    const auto hangingEnd = [](const Pose& pose, Limb limb) {
        return pose.Of(limb) * Vec3(0.0f, -1.0f, 0.0f);
    };

    // Contestants run with their legs swinging, dance with their arms up,
    // and otherwise stand.
    const Pose run = poseOf("templates/Contestant", "Run", 0.18f);
    EXPECT_GT(std::fabs(hangingEnd(run, Limb::LeftLeg).z), 0.4f);
    EXPECT_GT(hangingEnd(poseOf("templates/Contestant", "Dance"), Limb::LeftArm).y, 0.3f);
    EXPECT_NEAR(hangingEnd(poseOf("templates/Contestant", "Idle"), Limb::LeftArm).y, -1.0f, 1e-4f);
    // The boss runs stooped, further forward than a contestant.
    const Vec3 up(0.0f, 1.0f, 0.0f);
    const float bossLean = (poseOf("templates/Boss", "Run", 0.0f).upperBody * up).z;
    const float contestantLean = (poseOf("templates/Contestant", "Run", 0.0f).upperBody * up).z;
    EXPECT_GT(bossLean, contestantLean + 0.1f);
    EXPECT_GT(contestantLean, 0.1f);
    // Guards wait with their hands folded and dance for ten seconds on the
    // Dance trigger; the killer guard aims.
    for (const char* guard : {"templates/Guard", "templates/TowerGuard"}) {
        EXPECT_GT(hangingEnd(poseOf(guard, "Stand"), Limb::LeftForearm).z, 0.8f) << guard;
        const FigurePoses& poses = posesOf(guard);
        EXPECT_EQ(poses.celebrateOn, "Dance") << guard;
        EXPECT_EQ(poses.celebrationPose, PoseKind::Dancing) << guard;
        EXPECT_FLOAT_EQ(poses.celebrationSeconds, 10.0f) << guard;
    }
    EXPECT_GT(hangingEnd(poseOf("templates/KillerGuard", "Aim"), Limb::RightArm).z, 0.9f);
}

}  // namespace
