#pragma once

#include <atomic>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/services/Subscription.h"
#include "services/AdvertisingHandlers.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

// The loading scene's manager: on creation it starts the outside services
// (ad mediation with the key and user id of the settings, the ad network,
// the app platform's dependency check, analytics; tweening needs no set-up),
// and 3.5 s of game time after its first frame it loads the game scene,
// whether or not the services are up by then. It carries the advertising
// handlers too, registered only through AdsInit (nothing calls it). While
// it waits, progressBar fills and progressText counts the percent, so the
// screen is seen to move.
//
// The dependency report may come from a worker thread: it only stores the
// outcome in appPlatformReady and writes the log, which the platform allows
// there. Everything else runs on the main thread.
class LoadingManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(LoadingManager)

    LoadingManager();

    static inline std::atomic<bool> appPlatformReady{false};

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void AppPlatformInit();
    void AdsInit() { _ads.AdsInit(); }
    void LoadRewardedAd() { _ads.LoadRewardedAd(); }
    AdvertisingHandlers& Advertising() { return _ads; }

    // When set (in the scene) a reward claims nothing.
    bool isSkip = false;
    float loadSeconds = 3.5f;
    platform::Ref<platform::Image> progressBar;
    platform::Ref<platform::Text> progressText;

private:
    platform::Routine LoadGameScene();

    AdvertisingHandlers _ads;
    platform::Subscription _sdkInitialized;
    float _waited = 0.0f;
};

}  // namespace game
