#pragma once

namespace platform {

// Makes the physics components known to data files by their type names.
void RegisterPhysicsComponents();

}  // namespace platform
