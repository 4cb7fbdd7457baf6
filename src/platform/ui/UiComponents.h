#pragma once

namespace platform {

// Registers Widget, Canvas, Text, Image, Button and ClickBinding with the
// component registry.
void RegisterUiComponents();

}  // namespace platform
