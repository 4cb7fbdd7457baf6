#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/animation/AnimationComponents.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/CoreComponents.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"
#include "platform/render/components/RenderComponents.h"

namespace render_test {

inline void RegisterPlatformLooks() {
    platform::RegisterCoreComponents();
    platform::RegisterAnimationComponents();
    platform::RegisterRenderComponents();
}

// A template with only the components this binary knows (the look, the
// animator, cameras): the game's and the physics' are left out, and template
// instances inside it (a map's contestants) are copied in the same way, so
// a figure is drawn here exactly as the game's files build it, bones and all.
inline nlohmann::json LookOnly(const platform::Resources& resources, nlohmann::json node) {
    while (node.contains("template")) {  // a template may be an instance itself
        auto prefab = resources.LoadPrefab(node["template"].get<std::string>());
        nlohmann::json inlined = prefab ? prefab->root : nlohmann::json::object();
        for (const char* key : {"name", "tag", "layer", "active"}) {
            if (node.contains(key)) {
                inlined[key] = node[key];
            }
        }
        if (node.contains("transform")) {
            inlined["transform"] = node["transform"];
        }
        node = inlined;
    }
    if (node.contains("components")) {
        nlohmann::json kept = nlohmann::json::array();
        for (const auto& component : node["components"]) {
            if (platform::ComponentRegistry::Instance().Has(component.value("type", ""))) {
                nlohmann::json copy = component;
                if (copy.contains("fields")) {
                    // References name game objects the game's components used.
                    for (auto it = copy["fields"].begin(); it != copy["fields"].end();) {
                        it = it.value().is_string() &&
                                     it.value().get<std::string>().find('/') != std::string::npos
                                 ? copy["fields"].erase(it)
                                 : std::next(it);
                    }
                }
                kept.push_back(copy);
            }
        }
        node["components"] = kept;
    }
    if (node.contains("children")) {
        for (auto& child : node["children"]) {
            child = LookOnly(resources, child);
        }
    }
    return node;
}

inline platform::GameObject* InstantiateLook(platform::Scene& scene, const platform::Resources& resources,
                                             const std::string& templatePath, const platform::Vec3& position,
                                             const platform::Quat& rotation = platform::IdentityQuat()) {
    auto prefab = resources.LoadPrefab(templatePath);
    if (!prefab) {
        return nullptr;
    }
    platform::Prefab look{prefab->file, LookOnly(resources, prefab->root)};
    platform::ObjectBuilder builder(scene, resources);
    return builder.Instantiate(look, nullptr, position, rotation);
}

}  // namespace render_test
