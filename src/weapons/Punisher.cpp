#include "weapons/Punisher.h"

namespace game {

Punisher::Punisher() : ScopedRifle(rifles::kPunisher) {}

}  // namespace game
