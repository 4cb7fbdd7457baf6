#pragma once

namespace platform {

// Registers NavMeshSurface, NavMeshSource and NavMeshAgent so data files can
// name them. The program must also add a NavigationSystem to its engine.
void RegisterNavigationComponents();

}  // namespace platform
