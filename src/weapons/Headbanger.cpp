/*
 * Builds the rifle from rifles::kHeadbanger and leaves all behaviour to ScopedRifle.
 */
#include "weapons/Headbanger.h"

namespace game {

Headbanger::Headbanger() : ScopedRifle(rifles::kHeadbanger) {}

}  // namespace game
