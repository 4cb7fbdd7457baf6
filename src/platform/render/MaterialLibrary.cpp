#include "platform/render/MaterialLibrary.h"

#include "platform/core/JsonFields.h"

namespace platform {

MaterialLibrary::MaterialLibrary() {
    _fallback.name = "";
    _fallback.color = Vec4(0.62f, 0.62f, 0.64f, 1.0f);
    _fallback.shininess = 0.1f;
}

const Material& MaterialLibrary::Find(const Resources& resources, const std::string& name,
                                      std::string* error) {
    if (name.empty()) {
        return _fallback;
    }
    if (auto it = _materials.find(name); it != _materials.end()) {
        return it->second;
    }
    Material material = _fallback;
    material.name = name;
    try {
        if (std::optional<Material> loaded = resources.LoadMaterial(name)) {
            material = *loaded;
        } else if (error != nullptr) {
            *error = "no material \"" + name + "\" in " + (resources.AssetsDir() / "materials").string();
        }
    } catch (const DataError& e) {
        if (error != nullptr) {
            *error = e.what();
        }
    }
    return _materials.emplace(name, material).first->second;
}

}  // namespace platform
