#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

class MapInfo;

// Loads the map whose number is saved under "currentMap" and moves that
// number on when a level is passed or skipped. Maps are templates at
// "Maps/Map_0" .. "Maps/Map_5"; the placed copy becomes a child of this
// object. Init() is called by GeneralManager's Start (ExecutionOrder -100),
// so the map, its contestants and bosses exist before any other Start of the
// frame asks for them.
class EnvironmentManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(EnvironmentManager)

    // The maps the game ships, Maps/Map_0 .. Maps/Map_<kMapCount - 1>.
    static constexpr int kMapCount = 6;

    void DescribeFields(platform::FieldVisitor& fields) override;

    // Loads the saved map. A saved number with no map file, or with one that
    // cannot be read, is logged as missing and map 0 is played instead (and
    // saved). A malformed template, or a missing map 0, is logged and leaves
    // the level without a map; one without a MapInfo, without scope values.
    // It never throws.
    void Init();
    // 0, 1, 2, 3, 4, 5, 1, 2, ...: takes effect at the next load of the scene.
    void NextMap();

    // The loaded map's scope fields of view; 0 when no MapInfo was loaded.
    float GetMainGunScopeFOV() const;
    float GetSecondaryGunScopeFOV() const;

    // The placed copy of the map (empty when none was placed).
    platform::GameObject* PlacedMap() const;
    MapInfo* GetLoadedMapInfo() const;

    // Resource path of the loaded template ("Maps/Map_2"); empty when none.
    std::string currentMap;

private:
    void LoadMap();
    std::string MapPath(int n) const;
    // The two lines of a map that is not there.
    void ReportMissingMap(int n);
    void GetMapInfo();
    void DisplayError(const std::string& context);
    // Writes an error line for each field a map cannot do without.
    void CheckMapInfo(const MapInfo& info);

    std::string _mapNameBoiler = "Map_";
    platform::Ref<MapInfo> _mapInfo;
    platform::Ref<platform::GameObject> _placedMap;
};

}  // namespace game
