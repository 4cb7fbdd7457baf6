#pragma once

#include <optional>
#include <string>

#include "platform/services/AdErrorInfo.h"
#include "platform/services/AdInfo.h"
#include "platform/services/AdReward.h"
#include "platform/services/Event.h"

namespace platform {

// Ad mediation: full-screen interstitial and rewarded ads, each addressed by
// its unit id. Every outcome arrives as an event, never as a return value or
// from inside the call that caused it: handlers run from Poll, on the main
// thread, once a frame, so a handler may call back into the service freely.
class AdService {
public:
    using AdEvent = Event<const std::string&, const AdInfo&>;
    using LoadFailedEvent = Event<const std::string&, const AdErrorInfo&>;
    using DisplayFailedEvent = Event<const std::string&, const AdErrorInfo&, const AdInfo&>;
    using RewardEvent = Event<const std::string&, const AdReward&, const AdInfo&>;

    virtual ~AdService() = default;

    virtual void SetSdkKey(const std::string& key) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    // Completion is OnSdkInitialized; loads asked for before it fail.
    virtual void Initialize() = 0;

    virtual void LoadInterstitial(const std::string& unitId) = 0;
    // Cheap and untraced: game code polls it every frame.
    virtual bool IsInterstitialReady(const std::string& unitId) const = 0;
    virtual void ShowInterstitial(const std::string& unitId) = 0;

    virtual void LoadRewardedAd(const std::string& unitId) = 0;
    virtual bool IsRewardedAdReady(const std::string& unitId) const = 0;
    virtual void ShowRewardedAd(const std::string& unitId) = 0;

    // The ad on screen now, for the window's ad panel: its kind, how far it
    // has run and whether the player may close it yet.
    struct ShowingAd {
        bool rewarded = false;
        std::string unitId;
        double elapsedSeconds = 0.0;
        double lengthSeconds = 0.0;
        bool closable = false;
    };
    virtual std::optional<ShowingAd> Showing() const = 0;
    // The player closes the ad on screen, when its timeline allows: it is
    // hidden at the next Poll, and a rewarded ad closed before its end pays
    // no reward. Anything else is ignored.
    virtual void CloseShowing() = 0;

    // Raises whatever became due; `unscaledSeconds` is the frame's real step,
    // so a paused game (time scale 0) still loads and closes its ads.
    virtual void Poll(double unscaledSeconds) = 0;

    Event<>& OnSdkInitialized() { return _sdkInitialized; }

    AdEvent& OnInterstitialLoaded() { return _interstitialLoaded; }
    LoadFailedEvent& OnInterstitialLoadFailed() { return _interstitialLoadFailed; }
    AdEvent& OnInterstitialDisplayed() { return _interstitialDisplayed; }
    AdEvent& OnInterstitialClicked() { return _interstitialClicked; }
    AdEvent& OnInterstitialHidden() { return _interstitialHidden; }
    DisplayFailedEvent& OnInterstitialDisplayFailed() { return _interstitialDisplayFailed; }

    AdEvent& OnRewardedAdLoaded() { return _rewardedLoaded; }
    LoadFailedEvent& OnRewardedAdLoadFailed() { return _rewardedLoadFailed; }
    AdEvent& OnRewardedAdDisplayed() { return _rewardedDisplayed; }
    AdEvent& OnRewardedAdClicked() { return _rewardedClicked; }
    AdEvent& OnRewardedAdRevenuePaid() { return _rewardedRevenuePaid; }
    AdEvent& OnRewardedAdHidden() { return _rewardedHidden; }
    DisplayFailedEvent& OnRewardedAdDisplayFailed() { return _rewardedDisplayFailed; }
    RewardEvent& OnRewardedAdReceivedReward() { return _rewardedReceivedReward; }

private:
    Event<> _sdkInitialized;
    AdEvent _interstitialLoaded;
    LoadFailedEvent _interstitialLoadFailed;
    AdEvent _interstitialDisplayed;
    AdEvent _interstitialClicked;
    AdEvent _interstitialHidden;
    DisplayFailedEvent _interstitialDisplayFailed;
    AdEvent _rewardedLoaded;
    LoadFailedEvent _rewardedLoadFailed;
    AdEvent _rewardedDisplayed;
    AdEvent _rewardedClicked;
    AdEvent _rewardedRevenuePaid;
    AdEvent _rewardedHidden;
    DisplayFailedEvent _rewardedDisplayFailed;
    RewardEvent _rewardedReceivedReward;
};

}  // namespace platform
