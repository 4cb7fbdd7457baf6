#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

// What every drawn mesh has: materials by name, one per slot (an empty or
// unknown name draws in a plain grey), and whether it throws a shadow on the
// ground. The parts of a model say which slot each one takes.
class Renderer : public Component {
public:
    void DescribeFields(FieldVisitor& fields) override;

    const std::vector<std::string>& Materials() const { return materials; }
    void SetMaterials(std::vector<std::string> list) { materials = std::move(list); }

    std::vector<std::string> materials;
    bool castShadow = false;
};

}  // namespace platform
