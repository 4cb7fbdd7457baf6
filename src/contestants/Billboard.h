#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

class LevelState;

// Keeps a world-space panel turned the way the main camera looks, so its face
// reads square from the shooter's view. It turns only while the level is in
// play; otherwise the panel keeps its last orientation.
class Billboard final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(Billboard)

    void DescribeFields(platform::FieldVisitor&) override {}
    void Start() override;
    void LateUpdate() override;

private:
    // Both taken before the first frame: the level in play and the main
    // camera's object.
    platform::Ref<LevelState> _generalManager;
    platform::Ref<platform::GameObject> target;
};

}  // namespace game
