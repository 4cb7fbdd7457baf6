#pragma once

namespace platform {

// Registers Animator with the component registry.
void RegisterAnimationComponents();

}  // namespace platform
