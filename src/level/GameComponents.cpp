#include "level/GameComponents.h"

namespace game {

void RegisterGameComponents() {
    RegisterLevelComponents();
    RegisterContestantComponents();
    RegisterWeaponComponents();
    RegisterProgressionComponents();
    RegisterPresentationComponents();
    RegisterServiceComponents();
}

}  // namespace game
