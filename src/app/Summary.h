#pragma once

#include <nlohmann/json.hpp>

namespace platform {
class Engine;
}

namespace app {

// The end-of-run summary: frames, game time, scene, what the game reports
// about itself, and every prefs key with its value.
nlohmann::ordered_json MakeSummary(platform::Engine& engine);

}  // namespace app
