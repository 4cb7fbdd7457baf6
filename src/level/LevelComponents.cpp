#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"

namespace game {

void RegisterLevelComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    (void)registry;
}

}  // namespace game
