#pragma once

#include <optional>
#include <string>

namespace platform {

// The shapes everything in the game is built from. Each fits the unit box
// [-0.5, 0.5] on every axis, centred on the origin, so a part's size is its
// scale: a cylinder and a capsule stand along y, a cone's tip points up (+y)
// and a plane lies in x-z facing up.
enum class PrimitiveMesh { Box, Sphere, Capsule, Cylinder, Cone, Plane };

inline constexpr int kPrimitiveMeshCount = 6;

// Null for a name that is none of "box", "sphere", "capsule", "cylinder", "cone", "plane".
std::optional<PrimitiveMesh> PrimitiveMeshFromName(const std::string& name);
const char* PrimitiveMeshName(PrimitiveMesh mesh);

}  // namespace platform
