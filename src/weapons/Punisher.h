#pragma once

#include "weapons/ScopedRifle.h"

namespace game {

// A scoped rifle; its differences from its twins are rifles::kPunisher.
class Punisher final : public ScopedRifle {
public:
    FREEZESHOT_COMPONENT(Punisher)

    Punisher();
};

}  // namespace game
