#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/services/Subscription.h"

namespace platform {
class AdService;
class Component;
class FieldVisitor;
struct AdErrorInfo;
struct AdInfo;
struct AdReward;
}  // namespace platform

namespace game {

// The advertising state and handlers a scene's manager hosts (the game
// scene's GeneralManager, the loading scene's LoadingManager): it keeps one
// interstitial and one rewarded ad loaded, retries a failed load after 2, 4,
// 8, 16, 32 and then 64 seconds (one counter for both units, reset by any
// successful load), loads a unit again the moment it is closed or fails to
// show, and pays a reward out once per manager through `claim`.
//
// The unit ids come from the settings ("ads" in settings.json), so each has
// one source. The ad service raises its events on the main thread at the
// start of a frame; the retries are delayed calls on the owner, which end
// with it. Subscriptions live here, so a destroyed manager's handlers are
// withdrawn with it and nothing reaches it afterwards.
class AdvertisingHandlers {
public:
    // `claim` runs on the first reward of this manager.
    AdvertisingHandlers(platform::Component& owner, std::function<void()> claim);

    // Takes the unit ids from the settings; without an ad service the
    // handlers stay unsubscribed and every call does nothing.
    void TakeSettings();
    void DescribeFields(platform::FieldVisitor& fields);

    void InitializeInterstitialAds();
    void InitializeRewardedAds();
    void AdsInit();
    void LoadRewardedAd();
    void LoadInterstitial();
    // Withdraws every handler now.
    void Withdraw();
    int SubscriptionCount() const { return static_cast<int>(_subscriptions.size()); }

    // 2 to the power min(6, attempt): the wait before the next load.
    static double RetryDelay(int attempt);

    void OnInterstitialLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialLoadFailedEvent(const std::string& adUnitId, const platform::AdErrorInfo& errorInfo);
    void OnInterstitialHiddenEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnInterstitialAdFailedToDisplayEvent(const std::string& adUnitId,
                                              const platform::AdErrorInfo& errorInfo,
                                              const platform::AdInfo& adInfo);
    void OnRewardedAdLoadedEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdLoadFailedEvent(const std::string& adUnitId, const platform::AdErrorInfo& errorInfo);
    void OnRewardedAdHiddenEvent(const std::string& adUnitId, const platform::AdInfo& adInfo);
    void OnRewardedAdFailedToDisplayEvent(const std::string& adUnitId, const platform::AdErrorInfo& errorInfo,
                                          const platform::AdInfo& adInfo);
    void OnRewardedAdReceivedRewardEvent(const std::string& adUnitId, const platform::AdReward& reward,
                                         const platform::AdInfo& adInfo);

    platform::AdService* Ads() const;

    std::string adUnitId;
    std::string RVadUnitId;
    int retryAttempt = 0;
    bool rewardCheck = false;
    bool rwAdWatched = false;

private:
    void RetryLater(void (AdvertisingHandlers::*load)());

    platform::Component& _owner;
    std::function<void()> _claim;
    std::vector<platform::Subscription> _subscriptions;
};

}  // namespace game
