#include "level/GameTypes.h"

namespace game {

const char* GameStateName(GameState state) {
    return kGameStateNames.names[static_cast<int>(state)];
}
const char* LightStateName(LightState state) {
    return kLightStateNames.names[static_cast<int>(state)];
}

}  // namespace game
