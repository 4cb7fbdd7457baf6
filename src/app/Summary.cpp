#include "app/Summary.h"

#include <cmath>
#include <variant>

#include "contestants/NpcController.h"
#include "contestants/NpcTutorial.h"
#include "level/GameManagerTutorial.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "weapons/MouseLook.h"

namespace app {

namespace {

// Either level manager: the game's or the tutorial's.
template <class Level>
void SummariseLevel(const Level& level, nlohmann::ordered_json& summary) {
    summary["state"] = game::GameStateName(level.CurrentState());
    summary["light"] = game::LightStateName(level.CurrentLight());
    summary["numOfAlive"] = level.numOfAlive;
    summary["_numOfFailed"] = level.NumOfFailed();
    summary["_escapedPlayerAllowance"] = level.EscapedPlayerAllowance();
    int contestants = 0;
    for (const auto& npc : level.playerList) {
        contestants += npc ? 1 : 0;
    }
    summary["playerList"] = contestants;
}

}  // namespace

nlohmann::ordered_json MakeSummary(platform::Engine& engine) {
    nlohmann::ordered_json summary;
    summary["frames"] = engine.GetTime().FrameCount();
    summary["time"] = std::round(engine.GetTime().GameTime() * 1e6) / 1e6;
    summary["scene"] = engine.ActiveScene().BuildIndex();
    if (const game::GeneralManager* level = game::GeneralManager::Instance.Get()) {
        SummariseLevel(*level, summary);
    } else if (const game::GameManagerTutorial* tutorial = game::GameManagerTutorial::Instance.Get()) {
        SummariseLevel(*tutorial, summary);
    }
    if (const auto* look = engine.ActiveScene().FindObjectOfType<game::MouseLook>()) {
        // Rounded so that a sum of float steps prints the same on every build.
        auto degrees = [](float value) { return std::round(static_cast<double>(value) * 1e4) / 1e4; };
        summary["view"] = {{"yaw", degrees(look->ViewYaw())}, {"pitch", degrees(look->ViewPitch())}};
    }
    nlohmann::ordered_json prefs = nlohmann::ordered_json::object();
    for (const auto& entry : engine.GetPrefs().List()) {
        std::visit([&](const auto& value) { prefs[entry.key] = value; }, entry.value);
    }
    summary["prefs"] = prefs;
    return summary;
}

}  // namespace app
