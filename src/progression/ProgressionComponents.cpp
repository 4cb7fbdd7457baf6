/*
 * Registers the progression component types with the engine's component registry, which must know
 * a type before a scene can name it.
 */
#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "progression/GunImageDataBank.h"
#include "progression/PlayerPrefManager.h"
#include "progression/PrizeManager.h"

namespace game {

void RegisterProgressionComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<PlayerPrefManager>();
    registry.Register<GunImageDataBank>();
    registry.Register<PrizeManager>();
}

}  // namespace game
