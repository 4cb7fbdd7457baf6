/*
 * Checks component field overrides written as Type.field=value, from parsing to their effect on
 * live components. The first test looks at the parsed entries alone. The second gives an engine
 * one override, then creates components from scene JSON and directly in code, and compares the
 * values they saw in Awake with those in the scene.
 */
#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ObjectBuilder.h"
#include "support/Recorder.h"
#include "support/TempDir.h"

using namespace platform;
using testing_support::Recorder;

namespace {

// Reads its speed in Awake, so it shows whether --set came first.
class SpeedReader : public Recorder {
public:
    FREEZESHOT_COMPONENT(SpeedReader)
    void Awake() override { speedAtAwake = speed; }
    float speedAtAwake = 0.0f;
};

TEST(OverridesTest, ParsesValuesAsJsonOrPlainText) {
    ComponentOverrides overrides;
    std::string error;
    ASSERT_TRUE(overrides.Parse("Recorder.speed=2.5", error));
    ASSERT_TRUE(overrides.Parse("Recorder.label=fast one", error));
    ASSERT_TRUE(overrides.Parse("Recorder.order=-3", error));
    EXPECT_EQ(overrides.Entries()[0].value, 2.5);
    EXPECT_EQ(overrides.Entries()[1].value, "fast one");
    EXPECT_EQ(overrides.Entries()[2].value, -3);
    // In turn: no dot and no equals sign, no dot, an empty type, an empty field. The error must
    // quote the expected form.
    for (const char* bad : {"Recorder", "speed=2", ".speed=2", "Recorder.=2"}) {
        EXPECT_FALSE(overrides.Parse(bad, error)) << bad;
        EXPECT_NE(error.find("Type.field=value"), std::string::npos);
    }
}

TEST(OverridesTest, AppliesToEveryComponentOfTheTypeBeforeAwakeAndAfterFileFields) {
    ComponentRegistry::Instance().Register<SpeedReader>();
    ComponentRegistry::Instance().Register<Recorder>();
    testing_support::TempDir dir;
    Resources resources(dir.Path());
    Engine engine;
    std::string error;
    // Parsed before any component exists, because speedAtAwake is captured once, in Awake.
    ASSERT_TRUE(engine.Overrides().Parse("SpeedReader.speed=9", error));
    ObjectBuilder(engine.ActiveScene(), resources)
        .LoadScene(nlohmann::json::parse(R"({"format": 1, "objects": [
            {"name": "A", "components": [{"type": "SpeedReader", "fields": {"speed": 3}}]},
            {"name": "B", "components": [{"type": "Recorder", "fields": {"speed": 3}}]}]})"),
                   "scene.json");
    auto* added = engine.ActiveScene().CreateObject("C")->AddComponent<SpeedReader>();
    EXPECT_FLOAT_EQ(engine.ActiveScene().Find("A")->GetComponent<SpeedReader>()->speedAtAwake, 9.0f);
    // SpeedReader derives from Recorder, yet an override for the derived type must not reach a
    // plain Recorder, so B keeps 3.
    EXPECT_FLOAT_EQ(engine.ActiveScene().Find("B")->GetComponent<Recorder>()->speed, 3.0f);
    EXPECT_FLOAT_EQ(added->speedAtAwake, 9.0f);
}

}  // namespace
