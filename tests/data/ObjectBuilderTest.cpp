#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ObjectBuilder.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::Recorder;
using testing_support::TempDir;

namespace {

class ObjectBuilderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ComponentRegistry::Instance().Register<Recorder>();
        Recorder::Journal().clear();
        dir.Write("templates/Runner.json", R"({"format": 1, "object": {
            "name": "Runner", "tag": "NPC",
            "components": [{"type": "Recorder", "fields": {"label": "root", "other": "Runner/Hips/mixamorig:Head"}}],
            "children": [{"name": "Hips", "children": [
                {"name": "mixamorig:Head", "components": [{"type": "Recorder", "fields": {"label": "head"}}]}]}]}})");
    }

    // Loads a scene document; the message of the refusal, or "" when it loaded.
    std::string Load(const std::string& text) {
        try {
            ObjectBuilder(engine.ActiveScene(), resources)
                .LoadScene(nlohmann::json::parse(text), "scene.json");
            return "";
        } catch (const DataError& e) {
            return e.what();
        }
    }

    TempDir dir;
    Resources resources{dir.Path()};
    Engine engine;
};

TEST_F(ObjectBuilderTest, ReferencesResolveBeforeAnyAwake) {
    ASSERT_EQ(Load(R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Recorder", "fields": {"label": "a", "other": "B/C", "others": ["B/C", "A"]}}]},
        {"name": "B", "children": [{"name": "C", "components": [{"type": "Recorder", "fields": {"label": "c"}}]}]}]})"),
              "");
    Scene& scene = engine.ActiveScene();
    auto* a = scene.Find("A")->GetComponent<Recorder>();
    EXPECT_EQ(a->other.Get(), scene.Find("C"));
    ASSERT_EQ(a->others.size(), 2u);
    EXPECT_EQ(a->others[0].Get(), scene.Find("C")->GetComponent<Recorder>());
    EXPECT_EQ(a->others[1].Get(), a);
    // Awake only after the whole file was built: creation order, each with its OnEnable.
    EXPECT_EQ(Recorder::Journal(),
              (std::vector<std::string>{"a.Awake", "a.OnEnable", "c.Awake", "c.OnEnable"}));
}

TEST_F(ObjectBuilderTest, TemplateInstancesTakeOverridesAndCanBeReferenced) {
    ASSERT_EQ(Load(R"({"format": 1, "objects": [
        {"name": "Map", "children": [
            {"template": "templates/Runner", "name": "Runner 7", "transform": {"position": [1, 0, 2]},
             "set": {"Recorder": {"speed": 4.5}, "Hips/mixamorig:Head:Recorder": {"label": "head7"}}}]},
        {"name": "Watcher", "components": [{"type": "Recorder", "fields": {"other": "Map/Runner 7/Hips"}}]}]})"),
              "");
    Scene& scene = engine.ActiveScene();
    GameObject* runner = scene.Find("Runner 7");
    ASSERT_NE(runner, nullptr);
    EXPECT_EQ(runner->Tag(), "NPC");
    EXPECT_EQ(runner->GetTransform().Position(), Vec3(1, 0, 2));
    EXPECT_FLOAT_EQ(runner->GetComponent<Recorder>()->speed, 4.5f);
    // The template's own reference still names its own head after the rename.
    EXPECT_EQ(runner->GetComponent<Recorder>()->other.Get(), scene.Find("mixamorig:Head"));
    EXPECT_EQ(scene.Find("mixamorig:Head")->GetComponent<Recorder>()->label, "head7");
    EXPECT_EQ(scene.Find("Watcher")->GetComponent<Recorder>()->other.Get(), scene.Find("Hips"));
}

TEST_F(ObjectBuilderTest, BadDataNamesTheFileThePathAndTheProblem) {
    struct Case {
        const char* document;
        const char* message;
    };
    const Case cases[] = {
        {R"({"objects": []})", "scene.json: /format: unsupported or missing format (expected 1)"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
         "scene.json: /objects/0/components/0/type: unknown component type 'Nope'"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"sped": 2}}]}]})",
         "scene.json: /objects/0/components/0/fields/sped: unknown field of Recorder"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"speed": "fast"}}]}]})",
         "scene.json: /objects/0/components/0/fields/speed: expected a number, got a string"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"order": 1.5}}]}]})",
         "scene.json: /objects/0/components/0/fields/order: expected an integer, got 1.5"},
        {R"({"format": 1, "objects": [{"name": "A", "children": [{"name": "B", "components": [{"type": "Recorder", "fields": {"other": "A/Missing"}}]}]}]})",
         "scene.json: /objects/0/children/0/components/0/fields/other: no object at path 'A/Missing'"},
        {R"({"format": 1, "objects": [{"name": "A"}, {"name": "B", "components": [{"type": "Recorder", "fields": {"others": ["A"]}}]}]})",
         "scene.json: /objects/1/components/0/fields/others/0: object 'A' has no Recorder"},
        {R"({"format": 1, "objects": [{"template": "templates/Ghost", "name": "G"}]})",
         "scene.json: /objects/0/template: unknown template 'templates/Ghost'"},
        {R"({"format": 1, "objects": [{"template": "templates/Runner", "name": "R", "set": {"Arms:Recorder": {}}}]})",
         "scene.json: /objects/0/set/Arms:Recorder: the template has no child 'Arms'"},
        {R"({"format": 1, "objects": [{"name": "A", "layer": 40}]})",
         "scene.json: /objects/0/layer: expected an integer from 0 to 31"},
        {R"({"format": 1, "objects": [{"nmae": "A"}]})",
         "scene.json: /objects/0/nmae: unknown key of an object"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.document), c.message);
    }
}

// Text repeated with commas between: "n copies of item".
std::string Repeat(const std::string& item, int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i == 0 ? "" : ", ") + item;
    }
    return text;
}

TEST_F(ObjectBuilderTest, FilesAskingTooMuchOrHoldingUnreadableValuesAreRefusedWithFilePathAndProblem) {
    std::string nested = R"({"name": "N"})";
    for (int i = 0; i < 65; ++i) {
        nested = R"({"name": "N", "children": [)" + nested + "]}";
    }
    struct Case {
        std::string scene;     // the text of scenes/bad.json
        std::string expected;  // after "<dir>/scenes/bad.json: "
    };
    const std::vector<Case> cases = {
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"speed": 1e999}}]}]})",
         ": is not valid JSON: [json.exception.out_of_range.406] number overflow parsing '1e999'"},
        {R"({"format": "1", "objects": []})", "/format: unsupported format \"1\" (expected 1)"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"speed": 1e39}}]}]})",
         "/objects/0/components/0/fields/speed: number 1e+39 is out of range"},
        {R"({"format": 1, "objects": [{"name": "A", "transform": {"position": [0, -1e39, 0]}}]})",
         "/objects/0/transform/position/1: number -1e+39 is out of range"},
        {R"({"format": 1, "objects": [{"name": "A", "transform": {"rotation": [0, 0, 0, 1e300]}}]})",
         "/objects/0/transform/rotation/3: number 1e+300 is out of range"},
        {R"({"format": 1, "objects": [{"name": "A", "layer": 4294967296}]})",
         "/objects/0/layer: expected an integer from 0 to 31"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [)" +
             Repeat(R"({"type": "Recorder"})", 65) + "]}]}",
         "/objects/0/components: 65 components, more than the limit of 64"},
        {R"({"format": 1, "objects": [{"name": "A", "children": [)" + Repeat(R"({"name": "C"})", 4097) +
             "]}]}",
         "/objects/0/children: 4097 children, more than the limit of 4096"},
        {R"({"format": 1, "objects": [)" + nested + "]}",
         "/objects/0" +
             [] {
                 std::string path;
                 for (int i = 0; i < 64; ++i) {
                     path += "/children/0";
                 }
                 return path;
             }() +
             "/children: objects nest more than 64 deep, the limit"},
        {R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Recorder", "fields": {"others": [)" +
             Repeat("null", 4097) + "]}}]}]}",
         "/objects/0/components/0/fields/others: 4097 entries, more than the limit of 4096"},
        {R"({"format": 1, "objects": [)" + Repeat(R"({"name": "O"})", 20001) + "]}",
         "/objects: 20001 objects, more than the limit of 20000"},
        // Through a template: its own file is named.
        {R"({"format": 1, "objects": [{"template": "templates/Bad", "name": "T"}]})",
         "templates/Bad.json: /format: unsupported format [1] (expected 1)"},
    };
    dir.Write("templates/Bad.json", R"({"format": [1], "object": {"name": "B"}})");
    for (const Case& c : cases) {
        const auto file = dir.Write("scenes/bad.json", c.scene);
        std::string message;
        try {
            ObjectBuilder(engine.ActiveScene(), resources).LoadScene(file);
        } catch (const DataError& e) {
            message = e.what();
        }
        const std::string prefix =
            c.expected.starts_with("templates/") ? (dir.Path() / "").string() : file.string() + ": ";
        EXPECT_EQ(message, prefix + c.expected) << c.scene.substr(0, 120);
    }
}

TEST_F(ObjectBuilderTest, AFailedBuildLeavesNothingAwakeBehind) {
    EXPECT_NE(Load(R"({"format": 1, "objects": [
        {"name": "Good", "components": [{"type": "Recorder"}]},
        {"name": "Bad", "components": [{"type": "Nope"}]}]})"),
              "");
    engine.Frame(0.1);
    EXPECT_TRUE(engine.ActiveScene().Objects().empty());
    EXPECT_TRUE(Recorder::Journal().empty());
}

TEST_F(ObjectBuilderTest, MissingResourcesAreEmptyAnswersAndPathsStayInside) {
    EXPECT_EQ(resources.LoadPrefab("Maps/Map_9"), nullptr);
    EXPECT_FALSE(resources.LoadMaterial("mortSkin").has_value());
    EXPECT_FALSE(resources.LoadPicture("Rank_1").has_value());
    dir.Write("../outside.json", R"({"format": 1, "object": {"name": "x"}})");
    EXPECT_EQ(resources.LoadPrefab("../outside"), nullptr);
    EXPECT_NE(resources.LoadPrefab("templates/Runner"), nullptr);
}

// A template is parsed once and kept; forgotten, it is read afresh (what a
// fuzzer rewriting one file needs, instead of a new name for every input).
TEST_F(ObjectBuilderTest, AForgottenTemplateIsReadAgain) {
    dir.Write("templates/Kept.json", R"({"format": 1, "object": {"name": "First"}})");
    EXPECT_EQ(resources.LoadPrefab("templates/Kept")->root["name"], "First");
    dir.Write("templates/Kept.json", R"({"format": 1, "object": {"name": "Second"}})");
    EXPECT_EQ(resources.LoadPrefab("templates/Kept")->root["name"], "First");
    resources.ForgetPrefab("templates/Kept");
    EXPECT_EQ(resources.LoadPrefab("templates/Kept")->root["name"], "Second");
}

TEST_F(ObjectBuilderTest, InstantiatedCopiesAreIndependent) {
    auto prefab = resources.LoadPrefab("templates/Runner");
    ObjectBuilder builder(engine.ActiveScene(), resources);
    GameObject* a = builder.Instantiate(*prefab, nullptr, Vec3(5, 0, 0));
    GameObject* b = builder.Instantiate(*prefab);
    EXPECT_NE(a->GetComponent<Recorder>()->other.Get(), b->GetComponent<Recorder>()->other.Get());
    EXPECT_TRUE(a->GetComponent<Recorder>()->other.Get()->GetTransform().IsChildOf(a->GetTransform()));
    EXPECT_EQ(a->GetTransform().Position(), Vec3(5, 0, 0));
}

}  // namespace
