#pragma once

#include <cstddef>

namespace platform {

// What one load of a scene or template may hold (templates' insides count
// too); a file asking for more is refused by the loader, naming the limit.
inline constexpr std::size_t kMaxBodiesPerLoad = 1024;
inline constexpr std::size_t kMaxCollidersPerLoad = 2048;

// Makes the physics components known to data files by their type names,
// with the limits above.
void RegisterPhysicsComponents();

}  // namespace platform
