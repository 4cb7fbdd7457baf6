#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/services/EventsFile.h"
#include "platform/services/Services.h"
#include "services/ServiceTestSupport.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

std::vector<std::string> ReadLines(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(RecordingServicesTest, AnalyticsAndAttributionGoToTheTraceAndTheEventsFile) {
    struct Case {
        std::function<void(Services&)> send;
        std::string line;
    };
    const std::vector<Case> cases = {
        {[](Services& s) { s.Analytics().DesignEvent("Kill:Normal", 12.0f); },
         R"({"k":"design","name":"Kill:Normal","value":12})"},
        {[](Services& s) { s.Analytics().DesignEvent("Shot"); }, R"({"k":"design","name":"Shot"})"},
        {[](Services& s) { s.Analytics().DesignEvent("Accuracy", 0.1f); },
         R"({"k":"design","name":"Accuracy","value":0.1})"},
        {[](Services& s) { s.Analytics().ProgressionEvent(ProgressionStatus::Start, "1"); },
         R"({"k":"progression","status":"start","name":"1"})"},
        {[](Services& s) { s.Analytics().ProgressionEvent(ProgressionStatus::Complete, "1"); },
         R"({"k":"progression","status":"complete","name":"1"})"},
        {[](Services& s) { s.Analytics().ProgressionEvent(ProgressionStatus::Fail, "12"); },
         R"({"k":"progression","status":"fail","name":"12"})"},
        {[](Services& s) {
             s.Attribution().SendEvent("af_level", {{"Level", "1"}, {"Attempt", "3"}});
         },
         R"({"k":"attribution","name":"af_level","params":{"Attempt":"3","Level":"1"}})"},
        {[](Services& s) { s.Attribution().SendEvent("af_open", {}); },
         R"({"k":"attribution","name":"af_open","params":{}})"},
    };
    testing_support::TempDir dir;
    const auto folder = dir.Path() / "freezeshot";
    std::vector<std::string> expected;
    // Twice over, with a fresh engine each time: the file is appended to, not replaced.
    for (int run = 0; run < 2; ++run) {
        Engine engine;
        engine.GetTrace().SetCapture(true);
        auto* services = engine.AddSystem(Services::CreateLocal(engine, services_test::Settings(), folder));
        services->Analytics().Initialize();
        for (const Case& c : cases) {
            c.send(*services);
            engine.Frame(0.5);
            expected.push_back(c.line);
        }
        std::vector<std::string> traced = services_test::TraceOf(engine.GetTrace(), "design");
        for (const char* kind : {"progression", "attribution"}) {
            const auto more = services_test::TraceOf(engine.GetTrace(), kind);
            traced.insert(traced.end(), more.begin(), more.end());
        }
        std::vector<std::string> wanted;
        for (const Case& c : cases) {
            wanted.push_back(c.line);
        }
        EXPECT_EQ(traced, wanted);
        EXPECT_EQ(services_test::TraceOf(engine.GetTrace(), "analytics"),
                  std::vector<std::string>{R"({"k":"analytics","op":"init"})"});
    }

    const auto lines = ReadLines(folder / EventsFile::kFileName);
    ASSERT_EQ(lines.size(), expected.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        auto event = nlohmann::ordered_json::parse(lines[i]);
        // Sent between frames i and i+1 of its run, at half a second a frame.
        const auto frame = static_cast<std::int64_t>(i % cases.size());
        EXPECT_EQ(event["f"], frame) << lines[i];
        EXPECT_DOUBLE_EQ(event["t"].get<double>(), 0.5 * static_cast<double>(frame)) << lines[i];
        event.erase("f");
        event.erase("t");
        EXPECT_EQ(event.dump(), expected[i]);
    }
}

TEST(RecordingServicesTest, AnalyticsBeforeInitializeIsDroppedWithAWarning) {
    testing_support::TempDir dir;
    Engine engine;
    engine.GetTrace().SetCapture(true);
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsole(nullptr);
    auto* services = engine.AddSystem(Services::CreateLocal(engine, services_test::Settings(), dir.Path()));
    services->Analytics().DesignEvent("Kill:Normal", 1.0f);
    services->Analytics().ProgressionEvent(ProgressionStatus::Start, "1");
    EXPECT_TRUE(services_test::TraceOf(engine.GetTrace(), "design").empty());
    EXPECT_TRUE(services_test::TraceOf(engine.GetTrace(), "progression").empty());
    EXPECT_EQ(
        engine.GetLog().CountCaptured("Analytics: design event 'Kill:Normal' before Initialize was dropped"),
        1);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / EventsFile::kFileName));
}

TEST(RecordingServicesTest, AnUnwritableEventsFolderWarnsOnceAndPlayOnGoes) {
    testing_support::TempDir dir;
    const auto notAFolder = dir.Write("blocker", "a file where the folder should be");
    Engine engine;
    engine.GetTrace().SetCapture(true);
    engine.GetLog().SetCapture(true);
    engine.GetLog().SetConsole(nullptr);
    auto* services = engine.AddSystem(Services::CreateLocal(engine, services_test::Settings(), notAFolder));
    services->Analytics().Initialize();
    services->Analytics().DesignEvent("A");
    services->Attribution().SendEvent("B", {});
    EXPECT_EQ(engine.GetLog().Captured().size(), 1u);
    EXPECT_EQ(services_test::TraceOf(engine.GetTrace(), "design").size(), 1u) << "still traced";
}

TEST(RecordingServicesTest, HapticPulsesAreTraced) {
    Engine engine;
    engine.GetTrace().SetCapture(true);
    auto* services = engine.AddSystem(Services::CreateLocal(engine, services_test::Settings(), {}));
    services->Haptics().Soft();
    services->Haptics().Light();
    services->Haptics().Warning();
    EXPECT_EQ(
        services_test::TraceOf(engine.GetTrace(), "haptic"),
        (std::vector<std::string>{R"({"k":"haptic","pulse":"soft"})", R"({"k":"haptic","pulse":"light"})",
                                  R"({"k":"haptic","pulse":"warning"})"}));
}

}  // namespace
