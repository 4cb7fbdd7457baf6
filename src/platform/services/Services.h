#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/ComponentOverrides.h"
#include "platform/core/EngineSystem.h"
#include "platform/services/AdNetworkService.h"
#include "platform/services/AdService.h"
#include "platform/services/AdSettings.h"
#include "platform/services/AnalyticsService.h"
#include "platform/services/AppPlatformService.h"
#include "platform/services/AttributionService.h"
#include "platform/services/HapticsService.h"

namespace platform {

class Engine;

// The outside services, built once at start-up and reached through
// engine.GetSystem<Services>(). BeginFrame polls the ads and the app
// platform, so every ad event and every dependency report is delivered at
// the start of a frame, before any Start or Update, on the main thread.
//
// Ads advance by the unscaled frame step: a paused game still closes the ad
// it is showing.
class Services final : public EngineSystem {
public:
    struct Parts {
        std::unique_ptr<AdService> ads;
        std::unique_ptr<AdNetworkService> adNetwork;
        std::unique_ptr<AppPlatformService> appPlatform;
        std::unique_ptr<AnalyticsService> analytics;
        std::unique_ptr<AttributionService> attribution;
        std::unique_ptr<HapticsService> haptics;
        AdSettings adConfig;
    };

    // Every part must be set.
    explicit Services(Parts parts);

    // The local implementations, set up from `settings` (the settings file's
    // JSON) and then the engine's --set overrides: "ads" -> AdSettings (checked
    // for shape), "adSimulation" -> AdSimulation, "appPlatformSimulation" ->
    // AppPlatformSimulation. Analytics and attribution append to events.jsonl
    // in `dataFolder` when one is given. Throws DataError naming `file`.
    static std::unique_ptr<Services> CreateLocal(Engine& engine, const nlohmann::json& settings,
                                                 std::optional<std::filesystem::path> dataFolder,
                                                 const std::string& file = "settings.json");
    // The settings file as JSON; throws DataError when missing or malformed.
    static nlohmann::json ReadSettingsFile(const std::filesystem::path& path);
    // Where the game keeps its files, next to the prefs: $XDG_DATA_HOME/freezeshot
    // or ~/.local/share/freezeshot.
    static std::filesystem::path DefaultDataFolder();
    // The settings types --set may name, with their fields, for checking
    // arguments before anything starts.
    static std::map<std::string, std::vector<std::string>> SettingsFields();
    // Throws DataError for a --set value that does not fit its settings field.
    static void CheckSettingsOverrides(const ComponentOverrides& overrides);

    AdService& Ads() { return *_parts.ads; }
    AdNetworkService& AdNetwork() { return *_parts.adNetwork; }
    AppPlatformService& AppPlatform() { return *_parts.appPlatform; }
    AnalyticsService& Analytics() { return *_parts.analytics; }
    AttributionService& Attribution() { return *_parts.attribution; }
    HapticsService& Haptics() { return *_parts.haptics; }
    // A windowed run wraps the local haptics in a device backend; the old
    // service is handed to `wrap`, which returns its replacement.
    template <typename Wrap>
    void WrapHaptics(Wrap&& wrap) {
        _parts.haptics = wrap(std::move(_parts.haptics));
    }
    // The key, user id and unit ids the game passes to Ads().
    const AdSettings& AdConfig() const { return _parts.adConfig; }

    void BeginFrame(Engine& engine) override;

private:
    Parts _parts;
};

}  // namespace platform
