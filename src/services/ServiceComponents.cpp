/*
 * Adds SceneLoader to the engine's component registry, so that a scene can name it.
 */
#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "services/SceneLoader.h"

namespace game {

void RegisterServiceComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<SceneLoader>();
}

}  // namespace game
