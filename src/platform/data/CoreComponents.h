#pragma once

namespace platform {

// Registers the components that live in core (Camera) with the registry.
void RegisterCoreComponents();

}  // namespace platform
