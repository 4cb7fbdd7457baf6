#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/AdService.h"
#include "platform/services/AdSimulation.h"
#include "platform/trace/Trace.h"

namespace platform {

class Engine;

// Ad mediation simulated on the machine, for headless runs, tests and
// desktop play. Each unit goes Idle -> Loading -> Ready -> Showing -> Idle.
// Calls only schedule outcomes on the service's own clock (the sum of the
// unscaled frame steps handed to Poll); Poll raises what is due in the order
// it was scheduled. What a handler schedules waits for the next Poll even at
// zero delay, so a handler that retries a failed load at once cannot spin.
//
// One ad at a time is on screen (Showing); the player may close it once
// closeAfterSeconds have passed (CloseShowing), which drops the rest of its
// timeline: a rewarded ad closed early is paid for but grants no reward.
//
// Trace: {"k":"ad","op":...} for every call but the IsReady polls, and
// {"k":"ad","event":...,"unit":...} for every event as it is raised.
class LocalAdService final : public AdService {
public:
    LocalAdService(Engine& engine, AdSimulation simulation);

    void SetSdkKey(const std::string& key) override;
    void SetUserId(const std::string& userId) override;
    void Initialize() override;

    void LoadInterstitial(const std::string& unitId) override;
    bool IsInterstitialReady(const std::string& unitId) const override;
    void ShowInterstitial(const std::string& unitId) override;

    void LoadRewardedAd(const std::string& unitId) override;
    bool IsRewardedAdReady(const std::string& unitId) const override;
    void ShowRewardedAd(const std::string& unitId) override;

    std::optional<ShowingAd> Showing() const override;
    void CloseShowing() override;

    void Poll(double unscaledSeconds) override;

    // Changes apply to calls made from then on.
    AdSimulation& Simulation() { return _simulation; }
    bool Initialized() const { return _initState == InitState::Done; }

private:
    enum class Format { Interstitial, Rewarded };
    enum class UnitState { Idle, Loading, Ready, Showing };
    enum class InitState { None, Pending, Done };
    struct Unit {
        UnitState state = UnitState::Idle;
        int loadsRequested = 0;
    };
    struct Scheduled {
        double due;
        std::uint64_t sequence;
        std::function<void()> fire;
        std::uint64_t show = 0;  // the show whose timeline this belongs to, or 0
    };

    void Load(Format format, const std::string& unitId);
    void Show(Format format, const std::string& unitId);
    bool IsReady(Format format, const std::string& unitId) const;
    void ScheduleShowTimeline(Format format, const std::string& unitId);
    void Schedule(double delaySeconds, std::function<void()> fire, std::uint64_t show = 0);
    void FailToShow(Format format, const std::string& unitId, const AdErrorInfo& error);
    void Hide(Format format, const std::string& unitId);
    void PayRevenue(Format format, const std::string& unitId, double revenue);
    struct OnScreen {
        Format format;
        std::string unitId;
        double startedAt;
        std::uint64_t show;
    };
    void TraceOp(const char* op, Format format, const std::string& unitId, const char* ignored = nullptr);
    void TraceRaised(const char* event, const std::string& unitId, TraceEvent extra = TraceEvent::object());
    AdInfo InfoFor(Format format, const std::string& unitId, double revenue = 0.0) const;

    Engine& _engine;
    AdSimulation _simulation;
    std::string _sdkKey;
    std::string _userId;
    InitState _initState = InitState::None;
    std::map<std::pair<Format, std::string>, Unit> _units;
    std::vector<Scheduled> _scheduled;
    std::uint64_t _nextSequence = 0;
    double _clock = 0.0;
    std::optional<OnScreen> _onScreen;
    std::uint64_t _nextShow = 1;
};

}  // namespace platform
