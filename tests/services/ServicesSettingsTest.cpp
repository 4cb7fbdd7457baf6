#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/services/Services.h"
#include "services/ServiceTestSupport.h"
#include "support/TempDir.h"

using namespace platform;
using nlohmann::json;

namespace {

TEST(ServicesSettingsTest, TheShippedSettingsFileIsValid) {
    const char* assets = std::getenv("FREEZESHOT_ASSETS");  // set by ctest
    if (assets == nullptr) {
        assets = FREEZESHOT_SOURCE_ASSETS;
    }
    const json settings = Services::ReadSettingsFile(std::filesystem::path(assets) / "settings.json");
    Engine engine;
    auto services = Services::CreateLocal(engine, settings, {});
    EXPECT_EQ(services->AdConfig().sdkKey.size(), 86u);
    EXPECT_NE(services->AdConfig().interstitialUnitId, services->AdConfig().rewardedUnitId);
}

TEST(ServicesSettingsTest, SetOverridesTheFileForEverySettingsType) {
    Engine engine;
    engine.GetTrace().SetCapture(true);
    const char* sets[] = {"AdSimulation.loadDelaySeconds=2", "AdSimulation.failFirstLoads=1",
                          "AdSettings.userId=player-7",
                          "AppPlatformSimulation.dependencyStatus=UnavailableOther"};
    const auto known = Services::SettingsFields();
    for (const char* set : sets) {
        std::string error;
        ASSERT_TRUE(engine.Overrides().Parse(set, error)) << error;
        // What the program checks --set against before starting.
        const auto& entry = engine.Overrides().Entries().back();
        ASSERT_TRUE(known.count(entry.type)) << set;
        const auto& fields = known.at(entry.type);
        EXPECT_NE(std::find(fields.begin(), fields.end(), entry.field), fields.end()) << set;
    }
    auto* services = engine.AddSystem(Services::CreateLocal(
        engine, services_test::Settings({{"loadDelaySeconds", 0.5}, {"failFirstLoads", 0}}), {}));
    EXPECT_EQ(services->AdConfig().userId, "player-7");

    AdService& ads = services->Ads();
    ads.SetSdkKey(services->AdConfig().sdkKey);
    ads.Initialize();
    engine.Frame(0.5);
    std::vector<std::string> log;
    auto failed = ads.OnInterstitialLoadFailed().Subscribe([&](const std::string& unit, auto&) {
        log.push_back("fail@" + std::to_string(engine.GetTime().FrameCount()));
        ads.LoadInterstitial(unit);
    });
    auto loaded = ads.OnInterstitialLoaded().Subscribe(
        [&](auto&, auto&) { log.push_back("loaded@" + std::to_string(engine.GetTime().FrameCount())); });
    DependencyStatus status = DependencyStatus::Available;
    services->AppPlatform().CheckAndFixDependenciesAsync([&](DependencyStatus s) { status = s; });
    ads.LoadInterstitial(services->AdConfig().interstitialUnitId);
    for (int i = 0; i < 8; ++i) {
        engine.Frame(0.5);
    }
    // Two seconds a load, the first one failing: frames 1 + 4 and 1 + 8.
    EXPECT_EQ(log, (std::vector<std::string>{"fail@5", "loaded@9"}));
    EXPECT_EQ(status, DependencyStatus::UnavailableOther);
}

TEST(ServicesSettingsTest, BadSettingsNameTheFileAndTheField) {
    struct Case {
        std::function<void(json&)> spoil;
        std::string where;
    };
    const Case cases[] = {
        {[](json& s) { s["ads"]["sdkKey"] = std::string(85, 'a'); }, "/ads/sdkKey"},
        {[](json& s) { s["ads"]["sdkKey"] = std::string(85, 'a') + "-"; }, "/ads/sdkKey"},
        {[](json& s) { s["ads"]["interstitialUnitId"] = "0123456789abcde"; }, "/ads/interstitialUnitId"},
        {[](json& s) { s["ads"]["rewardedUnitId"] = "0123456789abcdeg"; }, "/ads/rewardedUnitId"},
        {[](json& s) { s["ads"]["userId"] = ""; }, "/ads/userId"},
        {[](json& s) { s["ads"].erase("sdkKey"); }, "/ads/sdkKey"},
        {[](json& s) { s["ads"]["sdkKey"] = 5; }, "/ads/sdkKey"},
        {[](json& s) { s["adSimulation"]["loadDelay"] = 1; }, "/adSimulation/loadDelay"},
        {[](json& s) { s["adSimulation"]["failFirstLoads"] = "two"; }, "/adSimulation/failFirstLoads"},
        {[](json& s) {
             s["appPlatformSimulation"] = {{"dependencyStatus", "Fine"}};
         },
         "/appPlatformSimulation/dependencyStatus"},
        {[](json& s) { s["adz"] = json::object(); }, "/adz"},
        {[](json& s) { s["format"] = 2; }, "/format"},
    };
    for (const Case& c : cases) {
        json settings = services_test::Settings();
        c.spoil(settings);
        SCOPED_TRACE(settings.dump());
        Engine engine;
        try {
            Services::CreateLocal(engine, settings, {}, "assets/settings.json");
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind("assets/settings.json: " + c.where + ":", 0), 0u) << message;
            EXPECT_EQ(message.find(std::string(20, 'a')), std::string::npos) << "a key is never shown whole";
        }
    }
}

TEST(ServicesSettingsTest, UnreadableSettingsFilesAreDataErrors) {
    testing_support::TempDir dir;
    const auto broken = dir.Write("settings.json", R"({"format": 1,)");
    for (const auto& path : {broken, dir.Path() / "missing.json"}) {
        EXPECT_THROW(Services::ReadSettingsFile(path), DataError) << path;
    }
}

}  // namespace
