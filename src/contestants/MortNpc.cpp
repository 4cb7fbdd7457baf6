/*
 * Gives a figure its dead look by swapping material names on its meshes. Awake collects the meshes
 * and Start loads the two materials, so both must have run before MortifyNpc, which a contestant
 * calls as it dies.
 */
#include "contestants/MortNpc.h"

#include <exception>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/data/Assets.h"
#include "platform/render/components/SkinnedMeshRenderer.h"

namespace game {

namespace {
// Both a missing asset system and a failed load give an empty result, so the caller has one case
// to handle.
std::optional<platform::Material> LoadMaterial(platform::Engine& engine, const char* name) {
    auto* assets = engine.GetSystem<platform::Assets>();
    if (assets == nullptr) {
        return std::nullopt;
    }
    try {
        return assets->GetResources().LoadMaterial(name);
    } catch (const std::exception&) {
        // Not a material: the field stays empty, as for a missing one.
        return std::nullopt;
    }
}
}  // namespace

void MortNpc::Awake() {
    for (platform::SkinnedMeshRenderer* mesh :
         GetGameObject().GetComponentsInChildren<platform::SkinnedMeshRenderer>(true)) {
        _skinnedMeshRenderer.emplace_back(mesh);
    }
}

void MortNpc::Start() {
    _mortSkinColor = LoadMaterial(GetEngine(), kSkinMaterial);
    _mortClothingColor = LoadMaterial(GetEngine(), kClothingMaterial);
}

void MortNpc::MortifyNpc() {
    // A figure is built with two meshes; one with fewer keeps what it has.
    platform::SkinnedMeshRenderer* first =
        _skinnedMeshRenderer.empty() ? nullptr : _skinnedMeshRenderer[0].Get();
    if (first == nullptr) {
        return;
    }
    // A material that did not load becomes an empty name in its slots.
    const std::string skin = _mortSkinColor ? _mortSkinColor->name : std::string();
    std::vector<std::string> list = first->Materials();
    for (std::string& slot : list) {
        slot = skin;
    }
    // Three slots end up as skin, clothing, skin; a single slot stays skin.
    if (list.size() > 1) {
        list[1] = _mortClothingColor ? _mortClothingColor->name : std::string();
    }
    first->SetMaterials(list);
    if (_skinnedMeshRenderer.size() > 1) {
        if (platform::SkinnedMeshRenderer* second = _skinnedMeshRenderer[1].Get()) {
            // Takes the list built from the first mesh, whatever its own slot count was.
            second->SetMaterials(list);
        }
    }
}

}  // namespace game
