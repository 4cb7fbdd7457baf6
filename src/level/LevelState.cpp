#include "level/LevelState.h"

#include "level/GameManagerTutorial.h"
#include "level/GeneralManager.h"

namespace game {

LevelState* LevelState::Current() {
    if (GeneralManager* game = GeneralManager::Instance.Get()) {
        return game;
    }
    return GameManagerTutorial::Instance.Get();
}

}  // namespace game
