#include "platform/services/LocalAdService.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/services/AdSettings.h"

namespace platform {

namespace {

// Float frame steps summed in a double land a hair short of a due time that
// is a whole number of frames away; this keeps such an event on its frame.
constexpr double kDueSlack = 1e-6;

const char* FormatName(bool rewarded) {
    return rewarded ? "rewarded" : "interstitial";
}

// The setting is a float; rounded to micro-dollars so 0.01 reads 0.01, not
// 0.009999999776, in events and the trace.
double Dollars(float amount) {
    return std::round(static_cast<double>(amount) * 1e6) / 1e6;
}

}  // namespace

LocalAdService::LocalAdService(Engine& engine, AdSimulation simulation)
    : _engine(engine), _simulation(std::move(simulation)) {}

void LocalAdService::SetSdkKey(const std::string& key) {
    _sdkKey = key;
    _engine.GetTrace().Emit("ad", {{"op", "setSdkKey"}, {"sdkKey", AdSettings::Mask(key)}});
}

void LocalAdService::SetUserId(const std::string& userId) {
    _userId = userId;
    _engine.GetTrace().Emit("ad", {{"op", "setUserId"}, {"userId", userId}});
}

void LocalAdService::Initialize() {
    TraceEvent event{{"op", "init"}};
    if (_initState != InitState::None) {
        event["ignored"] = _initState == InitState::Done ? "initialized" : "initializing";
        _engine.GetTrace().Emit("ad", event);
        return;
    }
    if (_sdkKey.empty()) {
        event["ignored"] = "noSdkKey";
        _engine.GetTrace().Emit("ad", event);
        _engine.GetLog().Error("Ads: Initialize called before SetSdkKey; ads stay off");
        return;
    }
    _engine.GetTrace().Emit("ad", event);
    _initState = InitState::Pending;
    Schedule(_simulation.initDelaySeconds, [this] {
        _initState = InitState::Done;
        _engine.GetTrace().Emit("ad", {{"event", "SdkInitialized"}});
        OnSdkInitialized().Raise();
    });
}

void LocalAdService::LoadInterstitial(const std::string& unitId) {
    Load(Format::Interstitial, unitId);
}
bool LocalAdService::IsInterstitialReady(const std::string& unitId) const {
    return IsReady(Format::Interstitial, unitId);
}
void LocalAdService::ShowInterstitial(const std::string& unitId) {
    Show(Format::Interstitial, unitId);
}

void LocalAdService::LoadRewardedAd(const std::string& unitId) {
    Load(Format::Rewarded, unitId);
}
bool LocalAdService::IsRewardedAdReady(const std::string& unitId) const {
    return IsReady(Format::Rewarded, unitId);
}
void LocalAdService::ShowRewardedAd(const std::string& unitId) {
    Show(Format::Rewarded, unitId);
}

void LocalAdService::Poll(double unscaledSeconds) {
    _clock += unscaledSeconds;
    // What handlers schedule below lands in _scheduled, after this cut: it
    // waits for the next Poll.
    auto due = std::stable_partition(_scheduled.begin(), _scheduled.end(),
                                     [&](const Scheduled& item) { return item.due > _clock + kDueSlack; });
    std::vector<Scheduled> firing(std::make_move_iterator(due), std::make_move_iterator(_scheduled.end()));
    _scheduled.erase(due, _scheduled.end());
    std::sort(firing.begin(), firing.end(), [](const Scheduled& a, const Scheduled& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    for (auto& item : firing) {
        item.fire();
    }
}

void LocalAdService::Load(Format format, const std::string& unitId) {
    Unit& unit = _units[{format, unitId}];
    const char* ignored = unit.state == UnitState::Loading   ? "loading"
                          : unit.state == UnitState::Ready   ? "ready"
                          : unit.state == UnitState::Showing ? "showing"
                                                             : nullptr;
    TraceOp("load", format, unitId, ignored);
    if (ignored != nullptr) {
        return;
    }
    unit.state = UnitState::Loading;
    const int attempt = unit.loadsRequested++;
    AdErrorInfo error{AdErrorInfo::kUnknown, ""};
    bool fails = true;
    if (_initState != InitState::Done) {
        error = {AdErrorInfo::kNotInitialized, "SDK not initialized"};
    } else if (attempt < _simulation.failFirstLoads) {
        error = {AdErrorInfo::kNoFill, "No fill"};
    } else if (_simulation.failProbability > 0.0f &&
               (_simulation.failProbability >= 1.0f ||
                _engine.GetRandom().Value() < _simulation.failProbability)) {
        error = {AdErrorInfo::kNoFill, "No fill"};
    } else if (_simulation.fillRate < 1.0f &&
               (_simulation.fillRate <= 0.0f || _engine.GetRandom().Value() >= _simulation.fillRate)) {
        error = {AdErrorInfo::kNoFill, "No fill"};
    } else {
        fails = false;
    }
    Schedule(_simulation.loadDelaySeconds, [this, format, unitId, fails, error] {
        const bool rewarded = format == Format::Rewarded;
        Unit& target = _units[{format, unitId}];
        if (fails) {
            target.state = UnitState::Idle;
            TraceRaised(rewarded ? "RewardedAdLoadFailed" : "InterstitialLoadFailed", unitId,
                        {{"code", error.code}, {"message", error.message}});
            (rewarded ? OnRewardedAdLoadFailed() : OnInterstitialLoadFailed()).Raise(unitId, error);
            return;
        }
        target.state = UnitState::Ready;
        TraceRaised(rewarded ? "RewardedAdLoaded" : "InterstitialLoaded", unitId);
        (rewarded ? OnRewardedAdLoaded() : OnInterstitialLoaded()).Raise(unitId, InfoFor(format, unitId));
    });
}

bool LocalAdService::IsReady(Format format, const std::string& unitId) const {
    auto it = _units.find({format, unitId});
    return it != _units.end() && it->second.state == UnitState::Ready;
}

void LocalAdService::Show(Format format, const std::string& unitId) {
    const bool ready = IsReady(format, unitId);
    TraceOp("show", format, unitId, ready ? nullptr : "notReady");
    if (!ready) {
        FailToShow(format, unitId, {AdErrorInfo::kNotReady, "Ad not ready"});
        return;
    }
    if (_simulation.displayFailProbability > 0.0f &&
        (_simulation.displayFailProbability >= 1.0f ||
         _engine.GetRandom().Value() < _simulation.displayFailProbability)) {
        // The ad that failed is spent: the unit must load again.
        _units[{format, unitId}].state = UnitState::Idle;
        FailToShow(format, unitId, {AdErrorInfo::kUnknown, "Display failed"});
        return;
    }
    _units[{format, unitId}].state = UnitState::Showing;
    ScheduleShowTimeline(format, unitId);
}

void LocalAdService::FailToShow(Format format, const std::string& unitId, const AdErrorInfo& error) {
    Schedule(0.0, [this, format, unitId, error] {
        const bool rewarded = format == Format::Rewarded;
        TraceRaised(rewarded ? "RewardedAdDisplayFailed" : "InterstitialDisplayFailed", unitId,
                    {{"code", error.code}, {"message", error.message}});
        (rewarded ? OnRewardedAdDisplayFailed() : OnInterstitialDisplayFailed())
            .Raise(unitId, error, InfoFor(format, unitId));
    });
}

std::optional<AdService::ShowingAd> LocalAdService::Showing() const {
    if (!_onScreen) {
        return std::nullopt;
    }
    ShowingAd ad;
    ad.rewarded = _onScreen->format == Format::Rewarded;
    ad.unitId = _onScreen->unitId;
    ad.elapsedSeconds = std::max(0.0, _clock - _onScreen->startedAt);
    ad.lengthSeconds = std::max(0.0f, _simulation.showSeconds);
    ad.closable = ad.elapsedSeconds + kDueSlack >= _simulation.closeAfterSeconds;
    return ad;
}

void LocalAdService::CloseShowing() {
    const std::optional<ShowingAd> ad = Showing();
    if (!ad || !ad->closable) {
        _engine.GetTrace().Emit("ad", {{"op", "close"}, {"ignored", ad ? "tooEarly" : "nothingShowing"}});
        return;
    }
    _engine.GetTrace().Emit("ad", {{"op", "close"}, {"unit", ad->unitId}});
    const std::uint64_t show = _onScreen->show;
    const Format format = _onScreen->format;
    const std::string unitId = _onScreen->unitId;
    // The rest of its timeline (the reward among it) never comes.
    std::erase_if(_scheduled, [show](const Scheduled& item) { return item.show == show; });
    if (format == Format::Rewarded) {
        Schedule(0.0, [this, format, unitId, revenue = Dollars(_simulation.revenue)] {
            PayRevenue(format, unitId, revenue);
        });
    }
    Schedule(0.0, [this, format, unitId] { Hide(format, unitId); });
    _onScreen.reset();
}

void LocalAdService::PayRevenue(Format format, const std::string& unitId, double revenue) {
    TraceRaised("RewardedAdRevenuePaid", unitId, {{"revenue", revenue}});
    OnRewardedAdRevenuePaid().Raise(unitId, InfoFor(format, unitId, revenue));
}

void LocalAdService::Hide(Format format, const std::string& unitId) {
    const bool rewarded = format == Format::Rewarded;
    _units[{format, unitId}].state = UnitState::Idle;
    TraceRaised(rewarded ? "RewardedAdHidden" : "InterstitialHidden", unitId);
    (rewarded ? OnRewardedAdHidden() : OnInterstitialHidden()).Raise(unitId, InfoFor(format, unitId));
}

void LocalAdService::ScheduleShowTimeline(Format format, const std::string& unitId) {
    const bool rewarded = format == Format::Rewarded;
    const std::uint64_t show = _nextShow++;
    _onScreen = OnScreen{format, unitId, _clock, show};
    Schedule(0.0, [this, rewarded, format, unitId] {
        TraceRaised(rewarded ? "RewardedAdDisplayed" : "InterstitialDisplayed", unitId);
        (rewarded ? OnRewardedAdDisplayed() : OnInterstitialDisplayed())
            .Raise(unitId, InfoFor(format, unitId));
    });
    if (_simulation.clickOnShow) {
        Schedule(0.0, [this, rewarded, format, unitId] {
            TraceRaised(rewarded ? "RewardedAdClicked" : "InterstitialClicked", unitId);
            (rewarded ? OnRewardedAdClicked() : OnInterstitialClicked())
                .Raise(unitId, InfoFor(format, unitId));
        });
    }
    const double end = _simulation.showSeconds;
    if (rewarded) {
        // The reward comes before the close, as on devices: a handler that
        // resumes the game on close can rely on the reward being granted.
        if (!_simulation.rewardedSkipped) {
            Schedule(
                end,
                [this, format, unitId, reward = AdReward{_simulation.rewardLabel, _simulation.rewardAmount}] {
                    TraceRaised("RewardedAdReceivedReward", unitId,
                                {{"label", reward.label}, {"amount", reward.amount}});
                    OnRewardedAdReceivedReward().Raise(unitId, reward, InfoFor(format, unitId));
                },
                show);
        }
        Schedule(
            end,
            [this, format, unitId, revenue = Dollars(_simulation.revenue)] {
                PayRevenue(format, unitId, revenue);
            },
            show);
    }
    Schedule(
        end,
        [this, format, unitId, show] {
            if (_onScreen && _onScreen->show == show) {
                _onScreen.reset();
            }
            Hide(format, unitId);
        },
        show);
}

void LocalAdService::Schedule(double delaySeconds, std::function<void()> fire, std::uint64_t show) {
    _scheduled.push_back(
        Scheduled{_clock + std::max(0.0, delaySeconds), _nextSequence++, std::move(fire), show});
}

void LocalAdService::TraceOp(const char* op, Format format, const std::string& unitId, const char* ignored) {
    TraceEvent event{{"op", op}, {"format", FormatName(format == Format::Rewarded)}, {"unit", unitId}};
    if (ignored != nullptr) {
        event["ignored"] = ignored;
    }
    _engine.GetTrace().Emit("ad", event);
}

void LocalAdService::TraceRaised(const char* event, const std::string& unitId, TraceEvent extra) {
    TraceEvent fields{{"event", event}, {"unit", unitId}};
    for (const auto& [key, value] : extra.items()) {
        fields[key] = value;
    }
    _engine.GetTrace().Emit("ad", fields);
}

AdInfo LocalAdService::InfoFor(Format format, const std::string& unitId, double revenue) const {
    return AdInfo{unitId, format == Format::Rewarded ? "REWARDED" : "INTER", "Local", revenue};
}

}  // namespace platform
