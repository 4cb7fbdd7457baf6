#include "app/ScriptHooks.h"

namespace app {

ScriptHooks MakeScriptHooks() {
    ScriptHooks hooks;
    return hooks;
}

}  // namespace app
