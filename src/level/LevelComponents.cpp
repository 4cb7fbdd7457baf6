#include "level/CounterManager.h"
#include "level/EnvironmentManager.h"
#include "level/GameComponents.h"
#include "level/GeneralManager.h"
#include "level/MapInfo.h"
#include "platform/data/ComponentRegistry.h"

namespace game {

void RegisterLevelComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<GeneralManager>();
    registry.Register<CounterManager>();
    registry.Register<EnvironmentManager>();
    registry.Register<MapInfo>();
}

}  // namespace game
