#pragma once

#include "weapons/ScopedRifle.h"

namespace game {

// A scoped rifle; its differences from its twins are rifles::kSerialNightmare.
class SerialNightmare final : public ScopedRifle {
public:
    FREEZESHOT_COMPONENT(SerialNightmare)

    SerialNightmare();
};

}  // namespace game
