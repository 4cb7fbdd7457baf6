/*
 * Looks up the level and the main camera once in Start, then re-aims its own object in LateUpdate.
 */
#include "contestants/Billboard.h"

#include "level/LevelState.h"
#include "platform/core/Camera.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace game {

void Billboard::Start() {
    _generalManager = LevelState::Current();
    if (platform::Camera* camera = platform::Camera::Main(GetScene())) {
        target = &camera->GetGameObject();
    }
}

void Billboard::LateUpdate() {
    const LevelState* level = _generalManager.Get();
    const platform::GameObject* camera = target.Get();
    if (level == nullptr || camera == nullptr || level->CurrentState() != GameState::Play) {
        return;
    }
    platform::Transform& own = GetTransform();
    // Looking along the camera's direction, not at its position, keeps panels parallel to one
    // another wherever they stand.
    own.LookAt(own.Position() + camera->GetTransform().Forward(), platform::kUp);
}

}  // namespace game
