#pragma once

#include "app/ScriptPlayer.h"

namespace app {

// How the script finds widgets and aims, in the scenes of this build.
ScriptHooks MakeScriptHooks();

}  // namespace app
