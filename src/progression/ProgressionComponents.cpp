#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"

namespace game {

void RegisterProgressionComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    (void)registry;
}

}  // namespace game
