#include "platform/services/Services.h"

#include <fstream>
#include <stdexcept>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/prefs/DefaultPrefsPath.h"
#include "platform/services/AdSimulation.h"
#include "platform/services/AppPlatformSimulation.h"
#include "platform/services/EventsFile.h"
#include "platform/services/LocalAdNetworkService.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/LocalAnalyticsService.h"
#include "platform/services/LocalAppPlatformService.h"
#include "platform/services/LocalAttributionService.h"
#include "platform/services/LocalHapticsService.h"

namespace platform {

namespace {

constexpr int kFormat = 1;

// The section's fields from the file, then --set: the same order as for components.
void Configure(FieldOwner& owner, const nlohmann::json& settings, const char* section,
               const std::string& file, Engine& engine) {
    if (settings.contains(section)) {
        ReadFields(owner, settings[section],
                   JsonFieldContext{file, std::string("/") + section, nullptr, true});
    }
    engine.Overrides().Apply(owner, engine.GetLog());
}

}  // namespace

Services::Services(Parts parts) : _parts(std::move(parts)) {
    if (!_parts.ads || !_parts.adNetwork || !_parts.appPlatform || !_parts.analytics || !_parts.attribution ||
        !_parts.haptics) {
        throw std::invalid_argument("Services: every service must be given");
    }
}

std::unique_ptr<Services> Services::CreateLocal(Engine& engine, const nlohmann::json& settings,
                                                std::optional<std::filesystem::path> dataFolder,
                                                const std::string& file) {
    if (!settings.is_object()) {
        throw DataError(file, "", "expected an object");
    }
    if (!settings.contains("format") || settings["format"] != kFormat) {
        throw DataError(file, "/format", "expected format " + std::to_string(kFormat));
    }
    for (const auto& [key, value] : settings.items()) {
        if (key != "format" && key != "ads" && key != "adSimulation" && key != "appPlatformSimulation") {
            throw DataError(file, "/" + key, "unknown settings section");
        }
    }
    Parts parts;
    Configure(parts.adConfig, settings, "ads", file, engine);
    parts.adConfig.Validate(file);
    AdSimulation adSimulation;
    Configure(adSimulation, settings, "adSimulation", file, engine);
    AppPlatformSimulation appSimulation;
    Configure(appSimulation, settings, "appPlatformSimulation", file, engine);

    auto events = std::make_shared<EventsFile>(engine, std::move(dataFolder));
    parts.ads = std::make_unique<LocalAdService>(engine, adSimulation);
    parts.adNetwork = std::make_unique<LocalAdNetworkService>(engine.GetTrace());
    parts.appPlatform = std::make_unique<LocalAppPlatformService>(engine.GetTrace(), appSimulation);
    parts.analytics = std::make_unique<LocalAnalyticsService>(engine, events);
    parts.attribution = std::make_unique<LocalAttributionService>(engine.GetTrace(), events);
    parts.haptics = std::make_unique<LocalHapticsService>(engine.GetTrace());
    return std::make_unique<Services>(std::move(parts));
}

nlohmann::json Services::ReadSettingsFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw DataError(path.string(), "", "cannot open the settings file");
    }
    nlohmann::json settings = nlohmann::json::parse(in, nullptr, false);
    if (settings.is_discarded()) {
        throw DataError(path.string(), "", "not valid JSON");
    }
    return settings;
}

std::filesystem::path Services::DefaultDataFolder() {
    return DefaultPrefsPath().parent_path();
}

void Services::CheckSettingsOverrides(const ComponentOverrides& overrides) {
    AdSettings ads;
    AdSimulation adSimulation;
    AppPlatformSimulation appSimulation;
    for (FieldOwner* owner : std::initializer_list<FieldOwner*>{&ads, &adSimulation, &appSimulation}) {
        overrides.Check(*owner);
    }
}

std::map<std::string, std::vector<std::string>> Services::SettingsFields() {
    AdSettings ads;
    AdSimulation adSimulation;
    AppPlatformSimulation appSimulation;
    std::map<std::string, std::vector<std::string>> fields;
    for (FieldOwner* owner : std::initializer_list<FieldOwner*>{&ads, &adSimulation, &appSimulation}) {
        fields[owner->TypeName()] = FieldNames(*owner);
    }
    return fields;
}

void Services::BeginFrame(Engine& engine) {
    _parts.ads->Poll(engine.GetTime().UnscaledDeltaTime());
    _parts.appPlatform->Poll();
}

}  // namespace platform
