#pragma once

namespace platform {

// Registers the look components (meshes, lights, particle effects, figure
// poses) so data files can create them; headless runs need them as much as
// windowed ones.
void RegisterRenderComponents();

}  // namespace platform
