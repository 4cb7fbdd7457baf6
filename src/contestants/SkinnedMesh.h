#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace game {

// A skinned mesh of a figure, reduced to what the game logic changes on it:
// the materials of its slots, by name (an empty name is a slot with no
// material). The engine layer has no mesh renderer yet; a renderer can later
// read the same list.
class SkinnedMesh final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(SkinnedMesh)

    std::vector<std::string> materials;

    void DescribeFields(platform::FieldVisitor& fields) override;

    const std::vector<std::string>& Materials() const { return materials; }
    void SetMaterials(std::vector<std::string> list) { materials = std::move(list); }
};

}  // namespace game
