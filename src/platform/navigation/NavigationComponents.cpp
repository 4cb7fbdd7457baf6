#include "platform/navigation/NavigationComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSource.h"
#include "platform/navigation/NavMeshSurface.h"

namespace platform {

void RegisterNavigationComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<NavMeshSurface>();
    registry.Register<NavMeshSource>();
    registry.Register<NavMeshAgent>();
}

}  // namespace platform
