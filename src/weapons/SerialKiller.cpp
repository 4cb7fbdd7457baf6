#include "weapons/SerialKiller.h"

namespace game {

SerialKiller::SerialKiller() : ScopedRifle(rifles::kSerialKiller) {}

}  // namespace game
