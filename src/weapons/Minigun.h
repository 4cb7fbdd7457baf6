#pragma once

#include "weapons/RapidFireGun.h"

namespace game {

// The rapid-fire gun without a beam: hold to spin up, then a ray shot every
// m_fireRate seconds until the release.
class Minigun final : public RapidFireGun {
public:
    FREEZESHOT_COMPONENT(Minigun)
};

}  // namespace game
