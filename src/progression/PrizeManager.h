#pragma once

#include "platform/core/Component.h"

namespace game {

// An empty marker component of the level scene: the scene names the type, so
// it must exist and be registered, but it has no fields and no behaviour.
class PrizeManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(PrizeManager)
};

}  // namespace game
