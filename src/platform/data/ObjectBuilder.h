#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/data/Resources.h"

namespace platform {

class GameObject;
class Scene;

// Builds scene objects from data: scene files, templates and template
// instances with their overrides. Every component of what one call builds
// runs Awake and OnEnable once all of it exists and every reference is set.
// Bad data throws DataError naming the file, the JSON path and the problem;
// nothing of a failed build is left in the scene.
//
// An object: {"name", "tag", "layer", "active", "transform": {"position",
// "rotation" (Euler degrees, or a quaternion x, y, z, w), "scale"},
// "components": [{"type", "fields"}], "children": [...]}, or an instance
// {"template": "templates/Tree", "name", ..., "set": {"Type": {...},
// "Child/Path:Type": {...}}} that may also add components and children.
// References are paths of names within the same file ("Level/Tower/Gun").
class ObjectBuilder {
public:
    ObjectBuilder(Scene& scene, const Resources& resources);

    // A scene file: {"format": 1, "objects": [...]}.
    void LoadScene(const std::filesystem::path& file);
    void LoadScene(const nlohmann::json& document, const std::string& fileName);

    // A copy of the template, under `parent` (or at the root), at the given
    // world pose when one is given.
    GameObject* Instantiate(const Prefab& prefab, GameObject* parent = nullptr,
                            std::optional<Vec3> position = std::nullopt,
                            std::optional<Quat> rotation = std::nullopt);

private:
    struct FileContext;
    GameObject* Build(const nlohmann::json& node, const std::string& jsonPath, GameObject* parent,
                      FileContext& context, const std::string& parentPath, int depth);
    GameObject* BuildFromTemplate(const nlohmann::json& node, const std::string& jsonPath, GameObject* parent,
                                  FileContext& context, int depth);
    void ApplyObjectKeys(GameObject& object, const nlohmann::json& node, const std::string& jsonPath,
                         const std::string& file);
    void AddComponents(GameObject& object, const nlohmann::json& node, const std::string& jsonPath,
                       FileContext& context);
    void AddChildren(GameObject& object, const nlohmann::json& node, const std::string& jsonPath,
                     FileContext& context, const std::string& objectPath, int depth);
    void ApplySets(GameObject& object, const nlohmann::json& sets, const std::string& jsonPath,
                   FileContext& context);
    static void ResolveDeferred(FileContext& context);

    Scene& _scene;
    const Resources& _resources;
    size_t _firstObject = 0;  // the first object of this load, for its limit
    // Components of each limited kind built so far in this load (ComponentRegistry::LimitPerLoad).
    std::map<std::string, std::size_t> _limitedCounts;
    int _nesting = 0;  // parents above the object being built
};

}  // namespace platform
