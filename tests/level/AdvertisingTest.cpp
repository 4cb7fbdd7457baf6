#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "LevelTestSupport.h"
#include "platform/services/AdService.h"
#include "platform/services/LocalAdService.h"
#include "progression/PlayerPrefManager.h"
#include "services/AdvertisingHandlers.h"

namespace {

using level_test::Level;

// A level whose ad mediation is up, with no load delay unless told.
struct AdLevel : Level {
    explicit AdLevel(float loadDelay = 0.0f) {
        auto& local = dynamic_cast<platform::LocalAdService&>(services->Ads());
        local.Simulation().loadDelaySeconds = loadDelay;
        local.Simulation().initDelaySeconds = 0.0f;
        services->Ads().SetSdkKey(services->AdConfig().sdkKey);
        services->Ads().Initialize();
        // The manager's first loads came before the mediation was up (as in
        // a run started in the game scene); these find it up.
        Step(8);
        manager->Advertising().LoadInterstitial();
        manager->Advertising().LoadRewardedAd();
    }
    platform::AdService& Ads() { return services->Ads(); }
};

TEST(AdvertisingTest, FailedLoadsAreRetriedAfterDoublingDelaysUpToAMinuteAndAHalf) {
    for (const auto& [attempt, delay] : std::vector<std::pair<int, double>>{
             {1, 2}, {2, 4}, {3, 8}, {4, 16}, {5, 32}, {6, 64}, {7, 64}, {40, 64}}) {
        EXPECT_EQ(game::AdvertisingHandlers::RetryDelay(attempt), delay) << attempt;
    }
    // Through the mediation, one unit alone: nothing ever fills.
    platform::Engine engine(1);
    engine.GetTrace().SetCapture(true);
    auto* services = engine.AddSystem(platform::Services::CreateLocal(
        engine, platform::Services::ReadSettingsFile(level_test::AssetsDir() / "settings.json"), {}));
    auto& local = dynamic_cast<platform::LocalAdService&>(services->Ads());
    local.Simulation().loadDelaySeconds = 0.0f;
    local.Simulation().fillRate = 0.0f;
    services->Ads().SetSdkKey(services->AdConfig().sdkKey);
    services->Ads().Initialize();
    auto* host = engine.ActiveScene().CreateObject("Host")->AddComponent<game::PlayerPrefManager>();
    game::AdvertisingHandlers handlers(*host, {});
    handlers.TakeSettings();
    engine.Frame(0.25);
    handlers.InitializeInterstitialAds();
    for (int i = 0; i < 4 * 300; ++i) {
        engine.Frame(0.25);
    }
    engine.GetTrace().Flush();
    std::vector<double> loads;
    for (const std::string& line : engine.GetTrace().Captured()) {
        const auto event = nlohmann::json::parse(line);
        if (event.value("op", "") == "load") {
            loads.push_back(event.at("t").get<double>());
        }
    }
    std::vector<double> waits;
    for (size_t i = 1; i < loads.size() && i <= 7; ++i) {
        waits.push_back(loads[i] - loads[i - 1]);
    }
    // Each failure is raised a frame (a quarter second) after its load.
    EXPECT_EQ(waits, (std::vector<double>{2.25, 4.25, 8.25, 16.25, 32.25, 64.25, 64.25}));
}

TEST(AdvertisingTest, OneCounterServesBothUnitsAndAnySuccessResetsIt) {
    Level level;
    game::AdvertisingHandlers& ads = level.manager->Advertising();
    ads.retryAttempt = 0;
    ads.OnInterstitialLoadFailedEvent("i", {});
    ads.OnRewardedAdLoadFailedEvent("r", {});
    EXPECT_EQ(ads.retryAttempt, 2);
    ads.OnRewardedAdLoadedEvent("r", {});
    EXPECT_EQ(ads.retryAttempt, 0);
}

TEST(AdvertisingTest, TwoRewardsClaimOnceAndBlockTheInterstitial) {
    AdLevel level;
    level.engine.GetPrefs().SetInt("level", 5);
    level.Step(2);  // both units loaded
    ASSERT_TRUE(level.Ads().IsInterstitialReady(level.services->AdConfig().interstitialUnitId));
    int claims = 0;
    game::AdvertisingHandlers handlers(*level.manager, [&claims] { ++claims; });
    handlers.OnRewardedAdReceivedRewardEvent("r", {}, {});
    handlers.OnRewardedAdReceivedRewardEvent("r", {}, {});
    EXPECT_EQ(claims, 1);
    EXPECT_TRUE(handlers.rwAdWatched);

    // The manager's own: a paid reward blocks the interstitial for the level.
    level.manager->Advertising().OnRewardedAdReceivedRewardEvent("r", {}, {});
    level.manager->ActivateInterstitialAd();
    EXPECT_FALSE(level.Ads().Showing().has_value());
}

TEST(AdvertisingTest, NoInterstitialWhileTheSavedLevelIsOneOrTwo) {
    for (const auto& [savedLevel, shown] :
         std::vector<std::pair<int, bool>>{{1, false}, {2, false}, {3, true}}) {
        AdLevel level;
        level.engine.GetPrefs().SetInt("level", savedLevel);
        level.Step(2);
        level.manager->ActivateInterstitialAd();
        EXPECT_EQ(level.Ads().Showing().has_value(), shown) << savedLevel;
    }
}

TEST(AdvertisingTest, ADestroyedManagersHandlersAreWithdrawn) {
    AdLevel level(1.0f);
    game::AdvertisingHandlers& ads = level.manager->Advertising();
    EXPECT_EQ(ads.SubscriptionCount(), 14);
    const std::size_t handlers = level.Ads().OnRewardedAdLoaded().HandlerCount();
    level.scene.Destroy(&level.manager->GetGameObject());
    level.Step(1);
    EXPECT_EQ(level.Ads().OnRewardedAdLoaded().HandlerCount(), handlers - 1);
    // The loads it asked for still complete; nothing reaches it.
    level.Step(120);
}

}  // namespace
