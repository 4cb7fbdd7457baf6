#include "platform/render/PrimitiveMesh.h"

#include <array>

namespace platform {

namespace {
constexpr std::array<const char*, kPrimitiveMeshCount> kNames{"box",      "sphere", "capsule",
                                                              "cylinder", "cone",   "plane"};
}  // namespace

std::optional<PrimitiveMesh> PrimitiveMeshFromName(const std::string& name) {
    for (int i = 0; i < kPrimitiveMeshCount; ++i) {
        if (name == kNames[static_cast<std::size_t>(i)]) {
            return static_cast<PrimitiveMesh>(i);
        }
    }
    return std::nullopt;
}

const char* PrimitiveMeshName(PrimitiveMesh mesh) {
    return kNames[static_cast<std::size_t>(mesh)];
}

}  // namespace platform
