#pragma once

#include "weapons/ScopedRifle.h"

namespace game {

// The classic scoped rifle; "Classic" and, with `russian` set, "Classic
// Russian". Its differences from its twins are rifles::kSniper.
class Sniper final : public ScopedRifle {
public:
    FREEZESHOT_COMPONENT(Sniper)

    Sniper();
};

}  // namespace game
