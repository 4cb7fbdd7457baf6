#include "weapons/SerialNightmare.h"

namespace game {

SerialNightmare::SerialNightmare() : ScopedRifle(rifles::kSerialNightmare) {}

}  // namespace game
