#include "level/EnvironmentManager.h"

#include <string>

#include "level/MapInfo.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/prefs/PrefsStore.h"

namespace game {

namespace {
constexpr const char* kCurrentMapKey = "currentMap";
constexpr int kFirstMap = 0;
constexpr int kLastMap = EnvironmentManager::kMapCount - 1;
// Map 0 is the first level's alone: after the last map the cycle restarts at 1.
constexpr int kFirstRepeatingMap = 1;
}  // namespace

void EnvironmentManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("currentMap", currentMap);
    fields.Field("_mapNameBoiler", _mapNameBoiler);
}

void EnvironmentManager::Init() {
    LoadMap();
}

void EnvironmentManager::LoadMap() {
    int n = GetPrefs().GetInt(kCurrentMapKey);
    auto* assets = GetEngine().GetSystem<platform::Assets>();
    if (assets == nullptr) {
        ReportMissingMap(n);  // an engine without assets has no maps at all
        return;
    }
    // A saved number with no map behind it (or a map file that cannot be
    // read) would leave every later launch on an empty level that never
    // ends: it is reported as missing, and the first map is played and saved.
    if (n != kFirstMap && !assets->GetResources().CanRead(MapPath(n))) {
        ReportMissingMap(n);
        n = kFirstMap;
        GetPrefs().SetInt(kCurrentMapKey, n);
    }
    // Placed at the origin, unrotated, under this object; a malformed file is
    // refused by the loader with its own message (file, JSON path, problem)
    // and answers null like a missing one.
    platform::GameObject* placed = platform::Instantiate(*this, MapPath(n), &GetGameObject(),
                                                         platform::Vec3(0.0f), platform::IdentityQuat());
    if (placed == nullptr) {
        ReportMissingMap(n);
        return;
    }
    currentMap = MapPath(n);
    _placedMap = placed;
    GetMapInfo();
}

std::string EnvironmentManager::MapPath(int n) const {
    return "Maps/" + _mapNameBoiler + std::to_string(n);
}

void EnvironmentManager::ReportMissingMap(int n) {
    currentMap.clear();
    GetLog().Info("Map_" + std::to_string(n));
    DisplayError("Map");
}

void EnvironmentManager::GetMapInfo() {
    MapInfo* info = _placedMap ? _placedMap->GetComponent<MapInfo>() : nullptr;
    _mapInfo = info;
    if (info == nullptr) {
        DisplayError("MapInfo");
        return;
    }
    CheckMapInfo(*info);
}

void EnvironmentManager::CheckMapInfo(const MapInfo& info) {
    // Fields the file leaves out keep their defaults, which no map can use;
    // say which, so a bad map is found at its first load and not by a
    // contestant running to the origin.
    auto problem = [this](const std::string& what) { GetLog().Error(currentMap + ": MapInfo: " + what); };
    if (!(info.mainGunFOV > 0.0f)) {
        problem("mainGunFOV is missing or not above 0");
    }
    if (!(info.secondaryGunFOV > 0.0f)) {
        problem("secondaryGunFOV is missing or not above 0");
    }
    auto checkList = [&](const char* name, const std::vector<platform::Ref<platform::GameObject>>& list) {
        if (list.empty()) {
            problem(std::string(name) + " is missing or empty");
            return;
        }
        for (size_t i = 0; i < list.size(); ++i) {
            if (!list[i]) {
                problem(std::string(name) + "[" + std::to_string(i) + "] names no object");
            }
        }
    };
    checkList("finishDestinations", info.finishDestinations);
    checkList("backEscapeDestinations", info.backEscapeDestinations);
}

void EnvironmentManager::DisplayError(const std::string& context) {
    GetLog().Info("<color=red>Error Loading: </color><color=green>[" + context + "]</color>");
}

void EnvironmentManager::NextMap() {
    GetLog().Info("Getting next map");
    int n = GetPrefs().GetInt(kCurrentMapKey);
    GetLog().Info("Current Map : " + std::to_string(n));
    n = n < kLastMap ? n + 1 : kFirstRepeatingMap;
    GetPrefs().SetInt(kCurrentMapKey, n);
    GetLog().Info("New Current Map : " + std::to_string(n));
}

platform::GameObject* EnvironmentManager::PlacedMap() const {
    return _placedMap.Get();
}

MapInfo* EnvironmentManager::GetLoadedMapInfo() const {
    return _mapInfo.Get();
}

float EnvironmentManager::GetMainGunScopeFOV() const {
    return _mapInfo ? _mapInfo->mainGunFOV : 0.0f;
}

float EnvironmentManager::GetSecondaryGunScopeFOV() const {
    return _mapInfo ? _mapInfo->secondaryGunFOV : 0.0f;
}

}  // namespace game
