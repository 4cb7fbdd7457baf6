#pragma once

#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/data/Resources.h"

namespace platform {
class SkinnedMeshRenderer;
}  // namespace platform

namespace game {

// The dead look of a contestant: its first two skinned meshes take the dead
// skin material in every slot and the dead clothing material in the second.
class MortNpc final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(MortNpc)

    static constexpr const char* kSkinMaterial = "mortSkin";
    static constexpr const char* kClothingMaterial = "mortClothing";

    void Awake() override;
    void Start() override;

    void MortifyNpc();

    const std::optional<platform::Material>& MortSkin() const { return _mortSkinColor; }
    const std::optional<platform::Material>& MortClothing() const { return _mortClothingColor; }

private:
    std::optional<platform::Material> _mortSkinColor;
    std::optional<platform::Material> _mortClothingColor;
    std::vector<platform::Ref<platform::SkinnedMeshRenderer>> _skinnedMeshRenderer;
};

}  // namespace game
