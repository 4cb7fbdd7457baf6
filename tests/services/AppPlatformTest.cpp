#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/services/AppPlatformService.h"
#include "platform/services/LocalAppPlatformService.h"
#include "platform/services/Services.h"
#include "services/ServiceTestSupport.h"

using namespace platform;

namespace {

TEST(AppPlatformTest, CheckReportsTheConfiguredStatusFromAWorkerOnTheNextFrame) {
    for (auto status : {DependencyStatus::Available, DependencyStatus::UnavailableMissing,
                        DependencyStatus::UnavailableUpdaterequired}) {
        const std::string name = AppPlatformService::StatusName(status);
        SCOPED_TRACE(name);
        Engine engine;
        engine.GetTrace().SetCapture(true);
        auto settings = services_test::Settings();
        settings["appPlatformSimulation"] = {{"dependencyStatus", name}};
        auto* services = engine.AddSystem(Services::CreateLocal(engine, settings, {}));

        std::atomic<bool> called{false};
        std::atomic<int> reported{-1};
        std::thread::id callbackThread;
        services->AppPlatform().CheckAndFixDependenciesAsync([&](DependencyStatus result) {
            // What the game's handler does: keep the result and say so.
            callbackThread = std::this_thread::get_id();
            reported = static_cast<int>(result);
            engine.GetLog().Info(std::string("dependencies: ") + AppPlatformService::StatusName(result));
            called = true;
        });
        EXPECT_FALSE(called) << "reported before the frame";
        engine.Frame(1.0 / 60);
        ASSERT_TRUE(called);
        EXPECT_NE(callbackThread, std::this_thread::get_id());
        EXPECT_EQ(reported, static_cast<int>(status));
        const auto app = services_test::TraceOf(engine.GetTrace(), "app");
        EXPECT_EQ(app, (std::vector<std::string>{
                           R"({"k":"app","op":"checkDependencies"})",
                           R"({"k":"app","event":"dependencies","status":")" + name + "\"}"}));
        EXPECT_EQ(services_test::TraceOf(engine.GetTrace(), "log").back(),
                  R"({"k":"log","level":"info","text":"dependencies: )" + name + "\"}");
    }
}

TEST(AppPlatformTest, StatusNamesAreTheEnumeratorNames) {
    const std::pair<DependencyStatus, const char*> cases[] = {
        {DependencyStatus::Available, "Available"},
        {DependencyStatus::UnavailableDisabled, "UnavailableDisabled"},
        {DependencyStatus::UnavailableInvalid, "UnavailableInvalid"},
        {DependencyStatus::UnavailableMissing, "UnavailableMissing"},
        {DependencyStatus::UnavailablePermission, "UnavailablePermission"},
        {DependencyStatus::UnavailableUpdating, "UnavailableUpdating"},
        {DependencyStatus::UnavailableUpdaterequired, "UnavailableUpdaterequired"},
        {DependencyStatus::UnavailableOther, "UnavailableOther"},
    };
    for (const auto& [status, name] : cases) {
        EXPECT_STREQ(AppPlatformService::StatusName(status), name);
    }
}

TEST(AppPlatformTest, ChecksStillPendingWhenTheServiceGoesAreDroppedAndJoined) {
    Trace trace;
    trace.SetCapture(true);
    std::atomic<int> calls{0};
    {
        LocalAppPlatformService service(trace, AppPlatformSimulation{});
        service.DefaultInstance();
        service.CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; });
        service.CheckAndFixDependenciesAsync([&](DependencyStatus) { ++calls; });
        EXPECT_TRUE(service.CheckPending());
    }
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(trace.Captured().size(), 3u) << "defaultInstance and two calls, no results";
}

}  // namespace
