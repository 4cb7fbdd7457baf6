#pragma once

#include "weapons/ScopedRifle.h"

namespace game {

// A scoped rifle; its differences from its twins are rifles::kSerialKiller.
class SerialKiller final : public ScopedRifle {
public:
    FREEZESHOT_COMPONENT(SerialKiller)

    SerialKiller();
};

}  // namespace game
