#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"

namespace game {

void RegisterPresentationComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    (void)registry;
}

}  // namespace game
