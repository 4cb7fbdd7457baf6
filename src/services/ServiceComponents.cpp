/*
 * Registers LoadingManager with the shared component registry, the only type this function adds.
 */
#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "services/LoadingManager.h"

namespace game {

void RegisterServiceComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<LoadingManager>();
}

}  // namespace game
