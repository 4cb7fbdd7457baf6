#include "weapons/Sniper.h"

namespace game {

Sniper::Sniper() : ScopedRifle(rifles::kSniper) {}

}  // namespace game
