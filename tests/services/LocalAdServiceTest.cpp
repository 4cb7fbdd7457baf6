#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Services.h"
#include "services/ServiceTestSupport.h"

using namespace platform;
using services_test::kInterstitial;
using services_test::kRewarded;

namespace {

using Journal = std::vector<std::string>;

// Quarter-second frames keep due times exact; one case uses 50 fps, whose
// float step sums to a hair under a second.
constexpr double kStep = 0.25;

// An engine with the local services, whose every ad event is noted in
// `journal` as "<frame> <event>".
class AdRig {
public:
    explicit AdRig(const nlohmann::json& simulation, double step = kStep, std::uint64_t seed = 7)
        : engine(seed), _step(step) {
        engine.GetTrace().SetCapture(true);
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsole(nullptr);
        services = engine.AddSystem(Services::CreateLocal(engine, services_test::Settings(simulation), {}));
        ads = &services->Ads();
        Record();
    }

    // Brings the SDK up (with no init delay that is frame 1) and clears the journal.
    void Start() {
        ads->SetSdkKey(services->AdConfig().sdkKey);
        ads->Initialize();
        Frames(1);
        EXPECT_TRUE(dynamic_cast<LocalAdService&>(*ads).Initialized());
        journal.clear();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(_step);
        }
    }

    void Note(const std::string& what) { journal.push_back(std::to_string(Frame()) + " " + what); }
    std::int64_t Frame() { return engine.GetTime().FrameCount(); }

    Engine engine;
    Services* services = nullptr;
    AdService* ads = nullptr;
    Journal journal;
    std::vector<Subscription> subscriptions;

private:
    void Record() {
        auto ad = [this](const char* name) {
            return [this, name](const std::string& unit, const AdInfo& info) {
                EXPECT_EQ(info.adUnitId, unit);
                Note(name);
            };
        };
        auto failed = [this](const char* name) {
            return [this, name](const std::string&, const AdErrorInfo& error) {
                Note(std::string(name) + " " + std::to_string(error.code));
            };
        };
        auto displayFailed = [this](const char* name) {
            return [this, name](const std::string&, const AdErrorInfo& error, const AdInfo&) {
                Note(std::string(name) + " " + std::to_string(error.code));
            };
        };
        auto& subs = subscriptions;
        subs.push_back(ads->OnSdkInitialized().Subscribe([this] { Note("SdkInitialized"); }));
        subs.push_back(ads->OnInterstitialLoaded().Subscribe(ad("InterstitialLoaded")));
        subs.push_back(ads->OnInterstitialLoadFailed().Subscribe(failed("InterstitialLoadFailed")));
        subs.push_back(ads->OnInterstitialDisplayed().Subscribe(ad("InterstitialDisplayed")));
        subs.push_back(ads->OnInterstitialClicked().Subscribe(ad("InterstitialClicked")));
        subs.push_back(ads->OnInterstitialHidden().Subscribe(ad("InterstitialHidden")));
        subs.push_back(
            ads->OnInterstitialDisplayFailed().Subscribe(displayFailed("InterstitialDisplayFailed")));
        subs.push_back(ads->OnRewardedAdLoaded().Subscribe(ad("RewardedLoaded")));
        subs.push_back(ads->OnRewardedAdLoadFailed().Subscribe(failed("RewardedLoadFailed")));
        subs.push_back(ads->OnRewardedAdDisplayed().Subscribe(ad("RewardedDisplayed")));
        subs.push_back(ads->OnRewardedAdClicked().Subscribe(ad("RewardedClicked")));
        subs.push_back(
            ads->OnRewardedAdRevenuePaid().Subscribe([this](const std::string&, const AdInfo& info) {
                Note("RewardedRevenuePaid " + std::to_string(info.revenue));
            }));
        subs.push_back(ads->OnRewardedAdHidden().Subscribe(ad("RewardedHidden")));
        subs.push_back(ads->OnRewardedAdDisplayFailed().Subscribe(displayFailed("RewardedDisplayFailed")));
        subs.push_back(ads->OnRewardedAdReceivedReward().Subscribe(
            [this](const std::string&, const AdReward& reward, const AdInfo&) {
                Note("RewardedReward " + reward.label + " " + std::to_string(reward.amount));
            }));
    }

    double _step;
};

// Notes its Update in a journal, to show the events of a frame come first.
class UpdateNoter : public Component {
public:
    FREEZESHOT_COMPONENT(UpdateNoter)
    void Update() override { rig->Note("Update"); }
    AdRig* rig = nullptr;
};

TEST(LocalAdServiceTest, LoadSucceedsOnTheFrameItsDelayEnds) {
    struct Case {
        double step;
        float delay;
        int framesUntilLoaded;
    };
    for (const Case& c : {Case{kStep, 1.0f, 4}, Case{kStep, 0.0f, 1}, Case{1.0 / 50.0, 1.0f, 50}}) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", delay " << c.delay);
        AdRig rig({{"loadDelaySeconds", c.delay}}, c.step);
        rig.Start();
        const std::int64_t calledAfter = rig.Frame();
        rig.ads->LoadInterstitial(kInterstitial);
        rig.Frames(c.framesUntilLoaded - 1);
        EXPECT_TRUE(rig.journal.empty());
        EXPECT_FALSE(rig.ads->IsInterstitialReady(kInterstitial));
        rig.Frames(1);
        EXPECT_EQ(rig.journal,
                  Journal{std::to_string(calledAfter + c.framesUntilLoaded) + " InterstitialLoaded"});
        EXPECT_TRUE(rig.ads->IsInterstitialReady(kInterstitial));
        EXPECT_FALSE(rig.ads->IsRewardedAdReady(kInterstitial)) << "the formats are separate";
    }
}

TEST(LocalAdServiceTest, EventsArriveOnlyFromTheFrameAndBeforeAnyUpdate) {
    AdRig rig(nlohmann::json{{"loadDelaySeconds", 0.0}});
    rig.Start();
    rig.engine.ActiveScene().CreateObject("noter")->AddComponent<UpdateNoter>()->rig = &rig;
    rig.ads->LoadInterstitial(kInterstitial);
    rig.ads->ShowRewardedAd(kRewarded);
    EXPECT_TRUE(rig.journal.empty()) << "nothing is raised from inside a call";
    rig.Frames(1);
    EXPECT_EQ(rig.journal, (Journal{"2 InterstitialLoaded", "2 RewardedDisplayFailed -24", "2 Update"}));
}

TEST(LocalAdServiceTest, FirstLoadsOfEachUnitFailThenARetrySucceeds) {
    for (int failFirst : {0, 1, 3}) {
        SCOPED_TRACE(testing::Message() << "failFirstLoads " << failFirst);
        AdRig rig({{"loadDelaySeconds", 0.0}, {"failFirstLoads", failFirst}});
        rig.Start();
        // Retrying at once from the handler is what games do; it must not spin.
        AdService& ads = *rig.ads;
        rig.subscriptions.push_back(ads.OnInterstitialLoadFailed().Subscribe(
            [&](const std::string& unit, const AdErrorInfo&) { ads.LoadInterstitial(unit); }));
        rig.subscriptions.push_back(ads.OnRewardedAdLoadFailed().Subscribe(
            [&](const std::string& unit, const AdErrorInfo&) { ads.LoadRewardedAd(unit); }));
        ads.LoadInterstitial(kInterstitial);
        ads.LoadRewardedAd(kRewarded);
        rig.Frames(failFirst + 2);
        Journal expected;
        for (int i = 0; i < failFirst; ++i) {
            expected.push_back(std::to_string(2 + i) + " InterstitialLoadFailed 204");
            expected.push_back(std::to_string(2 + i) + " RewardedLoadFailed 204");
        }
        expected.push_back(std::to_string(2 + failFirst) + " InterstitialLoaded");
        expected.push_back(std::to_string(2 + failFirst) + " RewardedLoaded");
        EXPECT_EQ(rig.journal, expected);
    }
}

TEST(LocalAdServiceTest, ShowPlaysTheWholeTimelineAndUsesUpTheAd) {
    struct Case {
        bool rewarded;
        bool skipped;
        bool click;
        Journal expected;
    };
    // Loaded on frame 2 and shown after it: displayed on frame 3, closed two
    // seconds (eight frames) after the call, loaded again on the next frame.
    const Case cases[] = {
        {false, false, false, {"3 InterstitialDisplayed", "10 InterstitialHidden", "11 InterstitialLoaded"}},
        {false,
         false,
         true,
         {"3 InterstitialDisplayed", "3 InterstitialClicked", "10 InterstitialHidden",
          "11 InterstitialLoaded"}},
        {true,
         false,
         false,
         {"3 RewardedDisplayed", "10 RewardedReward coins 5", "10 RewardedRevenuePaid 0.020000",
          "10 RewardedHidden", "11 RewardedLoaded"}},
        {true,
         true,
         true,
         {"3 RewardedDisplayed", "3 RewardedClicked", "10 RewardedRevenuePaid 0.020000", "10 RewardedHidden",
          "11 RewardedLoaded"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "rewarded " << c.rewarded << ", skipped " << c.skipped << ", click " << c.click);
        AdRig rig({{"loadDelaySeconds", 0.0},
                   {"showSeconds", 2.0},
                   {"rewardedSkipped", c.skipped},
                   {"clickOnShow", c.click},
                   {"rewardLabel", "coins"},
                   {"rewardAmount", 5},
                   {"revenue", 0.02}});
        rig.Start();
        AdService& ads = *rig.ads;
        const std::string unit = c.rewarded ? kRewarded : kInterstitial;
        auto ready = [&] { return c.rewarded ? ads.IsRewardedAdReady(unit) : ads.IsInterstitialReady(unit); };
        c.rewarded ? ads.LoadRewardedAd(unit) : ads.LoadInterstitial(unit);
        rig.Frames(1);
        ASSERT_TRUE(ready());
        rig.journal.clear();
        // The usual game code: fetch the next ad as soon as this one closes.
        auto reload = [&](const std::string&, const AdInfo&) {
            c.rewarded ? ads.LoadRewardedAd(unit) : ads.LoadInterstitial(unit);
        };
        rig.subscriptions.push_back(c.rewarded ? ads.OnRewardedAdHidden().Subscribe(reload)
                                               : ads.OnInterstitialHidden().Subscribe(reload));
        c.rewarded ? ads.ShowRewardedAd(unit) : ads.ShowInterstitial(unit);
        EXPECT_FALSE(ready());
        rig.Frames(7);
        EXPECT_FALSE(ready());
        rig.Frames(5);
        EXPECT_EQ(rig.journal, c.expected);
        EXPECT_TRUE(ready()) << "reloaded after the close";
    }
}

TEST(LocalAdServiceTest, ShowingAnAdThatIsNotReadyFailsToDisplay) {
    AdRig rig({{"loadDelaySeconds", 1.0}, {"showSeconds", 0.0}});
    rig.Start();
    rig.ads->ShowInterstitial(kInterstitial);  // never loaded
    rig.ads->LoadRewardedAd(kRewarded);
    rig.ads->ShowRewardedAd(kRewarded);  // still loading
    rig.Frames(4);
    rig.ads->ShowRewardedAd(kRewarded);  // ready: shown
    rig.Frames(1);
    rig.ads->ShowRewardedAd(kRewarded);  // used up by that show
    rig.Frames(1);
    EXPECT_EQ(rig.journal,
              (Journal{"2 InterstitialDisplayFailed -24", "2 RewardedDisplayFailed -24", "5 RewardedLoaded",
                       "6 RewardedDisplayed", "6 RewardedReward reward 1", "6 RewardedRevenuePaid 0.010000",
                       "6 RewardedHidden", "7 RewardedDisplayFailed -24"}));
}

TEST(LocalAdServiceTest, LoadsFailUntilTheSdkHasInitialized) {
    AdRig rig({{"initDelaySeconds", 0.5}, {"loadDelaySeconds", 0.0}});
    AdService& ads = *rig.ads;
    ads.LoadInterstitial(kInterstitial);  // before Initialize
    ads.Initialize();                     // without a key: refused
    rig.Frames(1);
    EXPECT_EQ(rig.engine.GetLog().CountCaptured("Ads: Initialize called before SetSdkKey; ads stay off"), 1);
    ads.SetSdkKey(rig.services->AdConfig().sdkKey);
    ads.Initialize();
    ads.LoadRewardedAd(kRewarded);  // while initializing
    rig.Frames(2);
    ads.LoadRewardedAd(kRewarded);
    rig.Frames(1);
    EXPECT_EQ(rig.journal, (Journal{"1 InterstitialLoadFailed -5601", "2 RewardedLoadFailed -5601",
                                    "3 SdkInitialized", "4 RewardedLoaded"}));
}

TEST(LocalAdServiceTest, AdsKeepRealTimeWhileTheGameIsPaused) {
    AdRig rig(nlohmann::json{{"loadDelaySeconds", 0.5}});
    rig.Start();
    rig.engine.GetTime().SetTimeScale(0.0f);
    rig.ads->LoadInterstitial(kInterstitial);
    rig.Frames(2);
    EXPECT_TRUE(rig.ads->IsInterstitialReady(kInterstitial));
}

TEST(LocalAdServiceTest, FailProbabilityDrawsFromTheEngineRandomOnlyWhenSet) {
    // The outcomes of 40 load-and-show cycles, and the engine's next draw.
    auto run = [](float probability) {
        AdRig rig({{"loadDelaySeconds", 0.0}, {"showSeconds", 0.0}, {"failProbability", probability}}, kStep,
                  42);
        rig.Start();
        std::string pattern;
        for (int i = 0; i < 40; ++i) {
            rig.ads->LoadInterstitial(kInterstitial);
            rig.Frames(1);
            const bool loaded = rig.ads->IsInterstitialReady(kInterstitial);
            pattern += loaded ? 'L' : 'F';
            rig.ads->ShowInterstitial(kInterstitial);
            rig.Frames(1);
        }
        return std::make_pair(pattern, rig.engine.GetRandom().NextU32());
    };
    const auto half = run(0.5f);
    EXPECT_EQ(half, run(0.5f)) << "same seed, same outcomes";
    EXPECT_NE(half.first.find('L'), std::string::npos);
    EXPECT_NE(half.first.find('F'), std::string::npos);

    const auto never = run(0.0f);
    EXPECT_EQ(never.first, std::string(40, 'L'));
    EXPECT_EQ(never.second, Random(42).NextU32()) << "no draws without a fail probability";
}

TEST(LocalAdServiceTest, TraceHoldsCallsAndEventsButNeitherTheKeyNorTheReadyPolls) {
    AdRig rig(nlohmann::json{{"loadDelaySeconds", 0.0}});
    const std::string key = rig.services->AdConfig().sdkKey;
    rig.ads->SetSdkKey(key);
    rig.ads->SetUserId("USER_ID");
    rig.ads->Initialize();
    rig.Frames(1);
    rig.ads->LoadInterstitial(kInterstitial);
    rig.ads->LoadInterstitial(kInterstitial);
    for (int i = 0; i < 5; ++i) {
        (void)rig.ads->IsInterstitialReady(kInterstitial);
    }
    rig.Frames(1);
    rig.ads->ShowRewardedAd(kRewarded);
    EXPECT_EQ(
        services_test::TraceOf(rig.engine.GetTrace(), "ad"),
        (std::vector<std::string>{
            R"({"k":"ad","op":"setSdkKey","sdkKey":")" + key.substr(0, 4) + "\u2026\"}",
            R"({"k":"ad","op":"setUserId","userId":"USER_ID"})",
            R"({"k":"ad","op":"init"})",
            R"({"k":"ad","event":"SdkInitialized"})",
            R"({"k":"ad","op":"load","format":"interstitial","unit":"0123456789abcdef"})",
            R"({"k":"ad","op":"load","format":"interstitial","unit":"0123456789abcdef","ignored":"loading"})",
            R"({"k":"ad","event":"InterstitialLoaded","unit":"0123456789abcdef"})",
            R"({"k":"ad","op":"show","format":"rewarded","unit":"fedcba9876543210","ignored":"notReady"})",
        }));
    for (const auto& line : rig.engine.GetTrace().Captured()) {
        EXPECT_EQ(line.find(key.substr(0, 5)), std::string::npos) << line;
    }
}

// Holds its subscription as a member, as a game manager does.
class AdListener : public Component {
public:
    FREEZESHOT_COMPONENT(AdListener)
    void Listen(AdService& ads, int& calls) {
        _loaded = ads.OnInterstitialLoaded().Subscribe([&calls](auto&, auto&) { ++calls; });
    }

private:
    Subscription _loaded;
};

TEST(LocalAdServiceTest, HandlersStopWithTheirSubscriptionOrTheirOwner) {
    AdRig rig({{"loadDelaySeconds", 0.0}, {"showSeconds", 0.0}});
    rig.Start();
    int kept = 0;
    int reset = 0;
    int owned = 0;
    auto keptSub = rig.ads->OnInterstitialLoaded().Subscribe([&](auto&, auto&) { ++kept; });
    auto resetSub = rig.ads->OnInterstitialLoaded().Subscribe([&](auto&, auto&) { ++reset; });
    GameObject* manager = rig.engine.ActiveScene().CreateObject("manager");
    manager->AddComponent<AdListener>()->Listen(*rig.ads, owned);
    auto cycle = [&] {
        rig.ads->LoadInterstitial(kInterstitial);
        rig.Frames(1);
        rig.ads->ShowInterstitial(kInterstitial);
        rig.Frames(1);
    };
    cycle();
    resetSub.Reset();
    rig.engine.ActiveScene().Destroy(manager);
    rig.Frames(1);  // destruction happens at the end of a frame
    cycle();
    cycle();
    EXPECT_EQ(kept, 3);
    EXPECT_EQ(reset, 1);
    EXPECT_EQ(owned, 1);
}

}  // namespace

TEST(LocalAdServiceTest, FillRateAndDisplayFailuresAreSettings) {
    // No fill at all: every load fails with "no fill".
    AdRig empty({{"loadDelaySeconds", 0.0}, {"fillRate", 0.0}});
    empty.Start();
    empty.ads->LoadRewardedAd(kRewarded);
    empty.Frames(1);
    EXPECT_EQ(empty.journal, (Journal{"2 RewardedLoadFailed 204"}));

    // A ready ad that fails to show is spent: the unit must load again.
    AdRig failing({{"loadDelaySeconds", 0.0}, {"displayFailProbability", 1.0}});
    failing.Start();
    failing.ads->LoadInterstitial(kInterstitial);
    failing.Frames(1);
    failing.journal.clear();
    failing.ads->ShowInterstitial(kInterstitial);
    EXPECT_FALSE(failing.ads->Showing().has_value());
    failing.Frames(1);
    EXPECT_EQ(failing.journal, (Journal{"3 InterstitialDisplayFailed -1"}));
    EXPECT_FALSE(failing.ads->IsInterstitialReady(kInterstitial));
}

TEST(LocalAdServiceTest, AnAdOnScreenCanBeClosedOnceItsTimelineAllows) {
    AdRig rig({{"loadDelaySeconds", 0.0}, {"showSeconds", 4.0}, {"closeAfterSeconds", 1.0}});
    rig.Start();
    AdService& ads = *rig.ads;
    ads.LoadRewardedAd(kRewarded);
    rig.Frames(1);
    ads.ShowRewardedAd(kRewarded);
    rig.Frames(1);  // a quarter second in
    ASSERT_TRUE(ads.Showing().has_value());
    EXPECT_TRUE(ads.Showing()->rewarded);
    EXPECT_FALSE(ads.Showing()->closable);
    ads.CloseShowing();  // too early: ignored
    EXPECT_TRUE(ads.Showing().has_value());
    rig.Frames(3);
    EXPECT_DOUBLE_EQ(ads.Showing()->elapsedSeconds, 1.0);
    EXPECT_TRUE(ads.Showing()->closable);
    rig.journal.clear();
    ads.CloseShowing();
    EXPECT_FALSE(ads.Showing().has_value());
    rig.Frames(20);
    // Closed early: paid and hidden, and no reward ever comes.
    EXPECT_EQ(rig.journal, (Journal{"7 RewardedRevenuePaid 0.010000", "7 RewardedHidden"}));
}
