#include "app/Summary.h"

#include <cmath>
#include <variant>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"

namespace app {

nlohmann::ordered_json MakeSummary(platform::Engine& engine) {
    nlohmann::ordered_json summary;
    summary["frames"] = engine.GetTime().FrameCount();
    summary["time"] = std::round(engine.GetTime().GameTime() * 1e6) / 1e6;
    summary["scene"] = engine.ActiveScene().BuildIndex();
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const auto& entry : engine.GetPrefs().List()) {
        std::visit([&](const auto& value) { prefs[entry.key] = value; }, entry.value);
    }
    summary["prefs"] = prefs;
    return summary;
}

}  // namespace app
