#pragma once

namespace platform {

// Registers TweenRunner with the component registry (so state dumps and
// --set can name it; nothing needs to put one in a data file).
void RegisterTweenComponents();

}  // namespace platform
