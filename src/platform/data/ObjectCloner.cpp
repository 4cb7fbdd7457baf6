/*
 * Copies a live object by writing it out as the JSON that an object template holds, then having
 * ObjectBuilder instantiate that JSON. Describe turns the object and its descendants into nested
 * nodes, and CloneObject wraps the result in a temporary Prefab and builds it in the original's
 * own scene.
 */
#include "platform/data/ObjectCloner.h"

#include <exception>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ObjectBuilder.h"
#include "platform/data/Resources.h"

namespace platform {

namespace {

nlohmann::json Describe(GameObject& object) {
    nlohmann::json node = nlohmann::json::object();
    node["name"] = object.Name();
    node["tag"] = object.Tag();
    node["layer"] = object.Layer();
    node["active"] = object.ActiveSelf();
    const Transform& t = object.GetTransform();
    const Vec3& p = t.LocalPosition();
    // Four numbers, x, y, z, w, are read back as a quaternion; three would be taken as Euler
    // degrees.
    const Quat& r = t.LocalRotation();
    const Vec3& s = t.LocalScale();
    node["transform"] = {
        {"position", {p.x, p.y, p.z}}, {"rotation", {r.x, r.y, r.z, r.w}}, {"scale", {s.x, s.y, s.z}}};
    nlohmann::json components = nlohmann::json::array();
    for (const auto& component : object.Components()) {
        // Something already marked for destruction must not come back to life in the copy; the
        // children below are filtered the same way.
        if (component->DestroyPending()) {
            continue;
        }
        components.push_back(
            {{"type", component->TypeName()}, {"fields", nlohmann::json(WriteFields(*component, false))}});
    }
    node["components"] = components;
    nlohmann::json children = nlohmann::json::array();
    for (Transform* child : t.Children()) {
        if (!child->GetGameObject().DestroyPending()) {
            children.push_back(Describe(child->GetGameObject()));
        }
    }
    node["children"] = children;
    return node;
}

}  // namespace

GameObject* CloneObject(GameObject& original, GameObject* parent, const Vec3& position,
                        const Quat& rotation) {
    Scene& scene = original.GetScene();
    // The first string stands where a template's file name would, so a build error says which
    // object was being copied.
    const Prefab prefab{"copy of " + original.Name(), Describe(original)};
    // A copy names no file, so it never looks anything up by path.
    const Resources none{""};
    // A failed build ends here as a log line and null, so callers must check the result.
    try {
        ObjectBuilder builder(scene, none);
        return builder.Instantiate(prefab, parent, position, rotation);
    } catch (const std::exception& e) {
        scene.GetEngine().GetLog().Error(std::string("Cannot copy ") + original.Name() + ": " + e.what());
        return nullptr;
    }
}

}  // namespace platform
