/*
 * Keeps one ad of each kind requested and turns the ad service's events into reloads, retries and
 * a single payout. The host calls TakeSettings and then AdsInit, which subscribes the handlers and
 * asks for the first ads. From there the events drive everything: a failed load goes through
 * RetryLater, while a closed ad or one that could not be shown is followed by a new load at once.
 * Both kinds share retryAttempt, and the reward flags stay set once a reward has come in.
 */
#include "services/AdvertisingHandlers.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/FieldVisitor.h"
#include "platform/services/AdService.h"
#include "platform/services/Services.h"

namespace game {

namespace {
constexpr int kLongestRetryPower = 6;
}  // namespace

// The owner is held by reference and used for engine lookups and delayed calls, so it has to
// outlive this object.
AdvertisingHandlers::AdvertisingHandlers(platform::Component& owner, std::function<void()> claim)
    : _owner(owner), _claim(std::move(claim)) {}

// Looked up at each use and not stored, so every caller tests for null; the answer is null when
// the engine has no Services system.
platform::AdService* AdvertisingHandlers::Ads() const {
    auto* services = _owner.GetEngine().GetSystem<platform::Services>();
    return services != nullptr ? &services->Ads() : nullptr;
}

// Must run before the first load, because LoadInterstitial and LoadRewardedAd pass on the ids as
// they stand at that moment.
void AdvertisingHandlers::TakeSettings() {
    if (auto* services = _owner.GetEngine().GetSystem<platform::Services>()) {
        adUnitId = services->AdConfig().interstitialUnitId;
        RVadUnitId = services->AdConfig().rewardedUnitId;
    }
}

void AdvertisingHandlers::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("rwAdWatched", rwAdWatched);
    fields.Field("rewardCheck", rewardCheck);
    fields.Field("retryAttempt", retryAttempt);
}

double AdvertisingHandlers::RetryDelay(int attempt) {
    // Attempt 3 gives 8 seconds, while attempts 6 and 10 both give 64, so the wait stops growing
    // however long the loads keep failing.
    return std::pow(2.0, std::min(kLongestRetryPower, attempt));
}

// Meant to be called once per manager: each call adds six more subscriptions and requests another
// load.
void AdvertisingHandlers::InitializeInterstitialAds() {
    platform::AdService* ads = Ads();
    if (ads == nullptr) {
        return;
    }
    _subscriptions.push_back(
        ads->OnInterstitialLoaded().Subscribe([this](const std::string& unit, const platform::AdInfo& info) {
            OnInterstitialLoadedEvent(unit, info);
        }));
    _subscriptions.push_back(ads->OnInterstitialLoadFailed().Subscribe(
        [this](const std::string& unit, const platform::AdErrorInfo& error) {
            OnInterstitialLoadFailedEvent(unit, error);
        }));
    // Shown and clicked need nothing of the game.
    _subscriptions.push_back(
        ads->OnInterstitialDisplayed().Subscribe([](const std::string&, const platform::AdInfo&) {}));
    _subscriptions.push_back(
        ads->OnInterstitialClicked().Subscribe([](const std::string&, const platform::AdInfo&) {}));
    _subscriptions.push_back(
        ads->OnInterstitialHidden().Subscribe([this](const std::string& unit, const platform::AdInfo& info) {
            OnInterstitialHiddenEvent(unit, info);
        }));
    _subscriptions.push_back(ads->OnInterstitialDisplayFailed().Subscribe(
        [this](const std::string& unit, const platform::AdErrorInfo& error, const platform::AdInfo& info) {
            OnInterstitialAdFailedToDisplayEvent(unit, error, info);
        }));
    // Comes after the subscriptions, so that the outcome of this first load reaches the handlers.
    LoadInterstitial();
}

// Works like InitializeInterstitialAds but with eight subscriptions, so SubscriptionCount is 14
// after AdsInit when the ad service is there.
void AdvertisingHandlers::InitializeRewardedAds() {
    platform::AdService* ads = Ads();
    if (ads == nullptr) {
        return;
    }
    _subscriptions.push_back(
        ads->OnRewardedAdLoaded().Subscribe([this](const std::string& unit, const platform::AdInfo& info) {
            OnRewardedAdLoadedEvent(unit, info);
        }));
    _subscriptions.push_back(ads->OnRewardedAdLoadFailed().Subscribe(
        [this](const std::string& unit, const platform::AdErrorInfo& error) {
            OnRewardedAdLoadFailedEvent(unit, error);
        }));
    // Shown, clicked and revenue reported need nothing of the game.
    _subscriptions.push_back(
        ads->OnRewardedAdDisplayed().Subscribe([](const std::string&, const platform::AdInfo&) {}));
    _subscriptions.push_back(
        ads->OnRewardedAdClicked().Subscribe([](const std::string&, const platform::AdInfo&) {}));
    _subscriptions.push_back(
        ads->OnRewardedAdRevenuePaid().Subscribe([](const std::string&, const platform::AdInfo&) {}));
    _subscriptions.push_back(
        ads->OnRewardedAdHidden().Subscribe([this](const std::string& unit, const platform::AdInfo& info) {
            OnRewardedAdHiddenEvent(unit, info);
        }));
    _subscriptions.push_back(ads->OnRewardedAdDisplayFailed().Subscribe(
        [this](const std::string& unit, const platform::AdErrorInfo& error, const platform::AdInfo& info) {
            OnRewardedAdFailedToDisplayEvent(unit, error, info);
        }));
    // The reward has its own event, apart from the closing of the ad: this one pays and the hidden
    // event reloads, so the two may arrive in either order.
    _subscriptions.push_back(ads->OnRewardedAdReceivedReward().Subscribe(
        [this](const std::string& unit, const platform::AdReward& reward, const platform::AdInfo& info) {
            OnRewardedAdReceivedRewardEvent(unit, reward, info);
        }));
    LoadRewardedAd();
}

void AdvertisingHandlers::AdsInit() {
    InitializeInterstitialAds();
    InitializeRewardedAds();
}

void AdvertisingHandlers::Withdraw() {
    // Ends the event handlers only. A retry already handed to the owner's Invoke is not touched
    // here and can still ask for a load.
    _subscriptions.clear();
}

void AdvertisingHandlers::LoadRewardedAd() {
    if (platform::AdService* ads = Ads()) {
        ads->LoadRewardedAd(RVadUnitId);
    }
}

void AdvertisingHandlers::LoadInterstitial() {
    if (platform::AdService* ads = Ads()) {
        ads->LoadInterstitial(adUnitId);
    }
}

void AdvertisingHandlers::RetryLater(void (AdvertisingHandlers::*load)()) {
    // Counted up before the delay is worked out, so the first failure waits 2 seconds and not 1.
    // As the counter is shared, an interstitial failure followed by a rewarded one waits 2 and
    // then 4 seconds.
    ++retryAttempt;
    // The member pointer is captured with the call, so only the kind of ad that failed is
    // requested again.
    _owner.Invoke([this, load] { (this->*load)(); }, RetryDelay(retryAttempt));
}

void AdvertisingHandlers::OnInterstitialLoadedEvent(const std::string&, const platform::AdInfo&) {
    // The next failure of either kind starts again at a wait of 2 seconds.
    retryAttempt = 0;
}

void AdvertisingHandlers::OnInterstitialLoadFailedEvent(const std::string&, const platform::AdErrorInfo&) {
    RetryLater(&AdvertisingHandlers::LoadInterstitial);
}

void AdvertisingHandlers::OnInterstitialHiddenEvent(const std::string&, const platform::AdInfo&) {
    // Requested without a delay and without touching the counter; if this load fails, the
    // load-failed handler takes over with its growing waits.
    LoadInterstitial();
}

void AdvertisingHandlers::OnInterstitialAdFailedToDisplayEvent(const std::string&,
                                                               const platform::AdErrorInfo&,
                                                               const platform::AdInfo&) {
    LoadInterstitial();
}

void AdvertisingHandlers::OnRewardedAdLoadedEvent(const std::string&, const platform::AdInfo&) {
    retryAttempt = 0;
}

void AdvertisingHandlers::OnRewardedAdLoadFailedEvent(const std::string&, const platform::AdErrorInfo&) {
    RetryLater(&AdvertisingHandlers::LoadRewardedAd);
}

void AdvertisingHandlers::OnRewardedAdHiddenEvent(const std::string&, const platform::AdInfo&) {
    // Reloads whether or not a reward was given, so an ad closed early is replaced too.
    LoadRewardedAd();
}

void AdvertisingHandlers::OnRewardedAdFailedToDisplayEvent(const std::string&, const platform::AdErrorInfo&,
                                                           const platform::AdInfo&) {
    LoadRewardedAd();
}

void AdvertisingHandlers::OnRewardedAdReceivedRewardEvent(const std::string&, const platform::AdReward&,
                                                          const platform::AdInfo&) {
    // Later rewards end here, since nothing in this class sets rewardCheck back to false.
    if (rewardCheck) {
        return;
    }
    // Set before the claim runs, so a further reward event raised from inside it would already be
    // turned away.
    rewardCheck = true;
    // Calling an empty std::function throws, hence the test; without a claim both flags are still
    // set.
    if (_claim) {
        _claim();
    }
    // Set after the claim, so code running inside it still sees rwAdWatched as false on the first
    // reward.
    rwAdWatched = true;
}

}  // namespace game
