#pragma once

#include "weapons/ScopedRifle.h"

namespace game {

// A scoped rifle; its differences from its twins are rifles::kHeadbanger.
class Headbanger final : public ScopedRifle {
public:
    FREEZESHOT_COMPONENT(Headbanger)

    Headbanger();
};

}  // namespace game
