/*
 * Runs the loading scene on two separate clocks. Awake sets the outside services going and returns
 * without waiting, and Start launches a routine that sleeps for loadSeconds and then requests the
 * game scene. Update adds up frame time of its own for the bar and the percent, so the display and
 * the scene switch share the length of the wait but no timer. The dependency check reports through
 * the static appPlatformReady flag.
 */
#include "services/LoadingManager.h"

#include <algorithm>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/NumberText.h"
#include "progression/ProgressUIManager.h"

namespace game {

namespace {
constexpr int kGameScene = 1;
}  // namespace

// isSkip is read when the callback runs, not here, so the value the scene sets after construction
// counts.
LoadingManager::LoadingManager()
    : _ads(*this, [this] {
          if (isSkip) {
              return;
          }
          if (ProgressUIManager* progress = ProgressUIManager::Instance.Get()) {
              progress->GunTaken();
          }
      }) {}

void LoadingManager::DescribeFields(platform::FieldVisitor& fields) {
    _ads.DescribeFields(fields);
    fields.Field("isSkip", isSkip);
    fields.Field("loadSeconds", loadSeconds);
    fields.Field("progressBar", progressBar);
    fields.Field("progressText", progressText);
}

void LoadingManager::Awake() {
    _ads.TakeSettings();
    auto* services = GetEngine().GetSystem<platform::Services>();
    if (services == nullptr) {
        return;
    }
    platform::AdService& ads = services->Ads();
    // Nothing waits for the mediation to come up.
    _sdkInitialized = ads.OnSdkInitialized().Subscribe([] {});
    // The subscription, key and user id are all in place before Initialize, so start-up already
    // finds them.
    ads.SetSdkKey(services->AdConfig().sdkKey);
    ads.SetUserId(services->AdConfig().userId);
    ads.Initialize();
    services->AdNetwork().Initialize();
    AppPlatformInit();
    services->Analytics().Initialize();
    // The tweening facility needs no set-up: its default settings are built in.
}

void LoadingManager::AppPlatformInit() {
    auto* services = GetEngine().GetSystem<platform::Services>();
    if (services == nullptr) {
        return;
    }
    platform::AppPlatformService& platformService = services->AppPlatform();
    // The callback captures these references and not this, so it does not depend on the component
    // still existing when the report arrives.
    platform::Log& log = GetLog();
    // Runs on the service's worker thread, while the main thread waits in
    // Poll: it touches only the flag, the log and the service itself.
    platformService.CheckAndFixDependenciesAsync([&platformService, &log](platform::DependencyStatus status) {
        if (status != platform::DependencyStatus::Available) {
            log.Error(std::string("Could not resolve all app platform dependencies: ") +
                      platform::AppPlatformService::StatusName(status));
            appPlatformReady = false;
            return;
        }
        // Called before the flag is set, so a reader that sees true knows this call has returned.
        platformService.DefaultInstance();
        appPlatformReady = true;
    });
}

void LoadingManager::Start() {
    StartRoutine(LoadGameScene());
}

void LoadingManager::Update() {
    _waited += GetTime().DeltaTime();
    // With 3.5 s to wait, 1.75 s gives 0.5. A wait of zero or less shows a full bar and avoids the
    // division.
    const float share = loadSeconds > 0.0f ? std::min(1.0f, _waited / loadSeconds) : 1.0f;
    if (platform::Image* bar = progressBar.Get()) {
        bar->SetFillAmount(share);
    }
    // Shown only, never traced: the percent would add a line every frame.
    if (platform::Text* text = progressText.Get()) {
        // The cast truncates: a share of 0.999 reads 99%, and 100% appears only once the wait is
        // over.
        text->text = NumberText::Decimal(static_cast<int>(share * 100.0f)) + "%";
    }
}

void LoadingManager::OnDestroy() {
    _ads.Withdraw();
    _sdkInitialized.Reset();
}

platform::Routine LoadingManager::LoadGameScene() {
    // Reads loadSeconds once; a later change would move the bar but not the switch.
    co_await platform::WaitForSeconds{loadSeconds};
    GetEngine().Scenes().LoadScene(kGameScene);
}

}  // namespace game
