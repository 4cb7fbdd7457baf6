#include <gtest/gtest.h>

#include <string>

#include "platform/core/JsonFields.h"
#include "platform/data/Resources.h"
#include "platform/render/ModelLibrary.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

const char* kFile = "assets/models/Test.json";

Model ParseText(const std::string& text) {
    return ModelLibrary::Parse(nlohmann::json::parse(text), "Test", kFile);
}

TEST(ModelLibraryTest, ReadsPartsWithTheirDefaults) {
    const Model model = ParseText(R"({
        "format": 1,
        "pivots": {"leftShin": [0, -0.45, 0]},
        "rest": {"leftArm": [0, 0, 90]},
        "waist": [0, 1.1, 0],
        "parts": [
            {"bone": "mixamorig:LeftUpLeg", "mesh": "capsule", "size": [0.2, 0.5, 0.2], "offset": [0, -0.2, 0], "slot": 1},
            {"bone": "mixamorig:LeftUpLeg", "mesh": "box", "size": [0.1, 0.1, 0.2], "limb": "leftShin"},
            {"mesh": "sphere", "rotation": [0, 90, 0]}
        ]})");
    ASSERT_EQ(model.parts.size(), 3u);
    const ModelPart& thigh = model.parts[0];
    EXPECT_EQ(thigh.bone, "mixamorig:LeftUpLeg");
    EXPECT_EQ(thigh.mesh, PrimitiveMesh::Capsule);
    EXPECT_EQ(thigh.slot, 1);
    // The bone's name says which limb a part moves with, unless it says otherwise.
    EXPECT_EQ(thigh.limb, Limb::LeftLeg);
    EXPECT_EQ(model.parts[1].limb, Limb::LeftShin);
    // A bare part: no bone, slot 0, unit size, no limb.
    const ModelPart& bare = model.parts[2];
    EXPECT_TRUE(bare.bone.empty());
    EXPECT_EQ(bare.slot, 0);
    EXPECT_EQ(bare.size, Vec3(1.0f));
    EXPECT_EQ(bare.limb, Limb::None);

    // The part's matrix places its unit shape: the thigh's top is 0.05 below the bone.
    const Vec4 top = thigh.local * Vec4(0.0f, 0.5f, 0.0f, 1.0f);
    EXPECT_NEAR(top.y, 0.05f, 1e-5f);
    EXPECT_NEAR(model.pivots[static_cast<std::size_t>(Limb::LeftShin)].y, -0.45f, 1e-6f);
    const Vec3 restArm = model.rest[static_cast<std::size_t>(Limb::LeftArm)] * Vec3(-1.0f, 0.0f, 0.0f);
    EXPECT_NEAR(restArm.y, -1.0f, 1e-5f);
    EXPECT_EQ(model.rest[static_cast<std::size_t>(Limb::RightArm)], IdentityQuat());
    EXPECT_NEAR(model.waist.y, 1.1f, 1e-6f);
    // The widest reach across the ground: the unit sphere's half width.
    EXPECT_NEAR(model.footprint, 0.5f, 1e-5f);
}

TEST(ModelLibraryTest, MalformedModelsNameTheFileAndWhere) {
    struct Case {
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        {R"([1, 2])", ": : a model is an object"},
        {R"({"format": 1})", "/parts"},
        {R"({"format": 2, "parts": []})", "/format"},
        {R"({"parts": [], "colour": 1})", "/colour: unknown key"},
        {R"({"parts": [{"mesh": "box"}, {"mesh": "cube"}]})", "/parts/1/mesh: unknown mesh \"cube\""},
        {R"({"parts": [{"size": [1, 1, 1]}]})", "/parts/0/mesh"},
        {R"({"parts": [{"mesh": "box", "size": [1, 1]}]})", "/parts/0/size: expected [x, y, z]"},
        {R"({"parts": [{"mesh": "box", "size": [1, -1, 1]}]})", "/parts/0/size: sizes cannot be negative"},
        {R"({"parts": [{"mesh": "box", "slot": -1}]})", "/parts/0/slot"},
        {R"({"parts": [{"mesh": "box", "slot": 1.5}]})", "/parts/0/slot"},
        {R"({"parts": [{"mesh": "box", "limb": "tail"}]})", "/parts/0/limb: unknown limb \"tail\""},
        {R"({"parts": [{"mesh": "box", "bone": 3}]})", "/parts/0/bone"},
        {R"({"parts": [{"mesh": "box", "colour": [1, 0, 0]}]})", "/parts/0/colour: unknown key"},
        {R"({"parts": [], "pivots": {"wing": [0, 0, 0]}})", "/pivots/wing: unknown limb"},
        {R"({"parts": [], "rest": {"leftArm": "down"}})", "/rest/leftArm: expected [x, y, z]"},
        {R"({"parts": [], "waist": [0, 1]})", "/waist"},
    };
    for (const Case& c : cases) {
        try {
            ParseText(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const DataError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(kFile, 0), 0u) << message;
            EXPECT_NE(message.find(c.where), std::string::npos) << c.text << " -> " << message;
        }
    }
}

TEST(ModelLibraryTest, FindReadsOnceAndSaysOnceWhatIsWrong) {
    testing_support::TempDir assets;
    assets.Write("models/Good.json", R"({"format": 1, "parts": [{"mesh": "box"}]})");
    assets.Write("models/Broken.json", R"({"format": 1, "parts": [{"mesh": "cube"}]})");
    assets.Write("models/NotJson.json", "{parts");
    Resources resources(assets.Path());
    ModelLibrary library;

    std::string error;
    const Model* good = library.Find(resources, "Good", &error);
    ASSERT_NE(good, nullptr);
    EXPECT_TRUE(error.empty());
    // Edits to the file are not seen: the model was read once.
    assets.Write("models/Good.json", R"({"format": 1, "parts": []})");
    EXPECT_EQ(library.Find(resources, "Good", &error), good);
    EXPECT_EQ(good->parts.size(), 1u);

    struct Case {
        const char* name;
        const char* says;
    };
    for (const Case& c : {Case{"Broken", "Broken.json: /parts/0/mesh"}, Case{"NotJson", "not valid JSON"},
                          Case{"Missing", "Missing.json: no such model"}}) {
        error.clear();
        EXPECT_EQ(library.Find(resources, c.name, &error), nullptr) << c.name;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        error.clear();
        EXPECT_EQ(library.Find(resources, c.name, &error), nullptr) << c.name;
        EXPECT_TRUE(error.empty()) << "said again: " << error;
    }
}

// Every model the game ships parses, and every part's slot is one its
// renderers fill.
TEST(ModelLibraryTest, TheGamesModelsParse) {
    Resources resources(Resources::FindAssetsDir("", nullptr).value());
    ModelLibrary library;
    struct Case {
        const char* model;
        int slots;
    };
    const Case cases[] = {
        {"ContestantBody", 4}, {"ContestantShoes", 1}, {"GuardBody", 3},  {"TowerGuardBody", 3},
        {"GuardGear", 2},      {"KillerGear", 2},      {"OldManBody", 4}, {"OldManShoes", 1},
        {"Tree", 2},           {"Tower", 2},           {"GunSniper", 3},  {"GunHeavy", 3},
        {"GunLauncher", 3},    {"GunSmall", 3},
    };
    for (const Case& c : cases) {
        std::string error;
        const Model* model = library.Find(resources, c.model, &error);
        ASSERT_NE(model, nullptr) << error;
        EXPECT_FALSE(model->parts.empty()) << c.model;
        for (const ModelPart& part : model->parts) {
            EXPECT_LT(part.slot, c.slots) << c.model;
        }
    }
}

}  // namespace
