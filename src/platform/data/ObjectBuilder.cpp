#include "platform/data/ObjectBuilder.h"

#include <functional>
#include <map>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/data/ComponentRegistry.h"

namespace platform {

using nlohmann::json;

namespace {

constexpr int kMaxTemplateDepth = 16;

// What one file may ask for: far above anything the game's own data needs
// (6 components on an object, 60 children, a few thousand objects a scene),
// and low enough that a hostile file cannot ask for unbounded work.
constexpr std::size_t kMaxComponents = 64;  // on one object
constexpr std::size_t kMaxChildren = 4096;  // of one object
constexpr int kMaxNesting = 64;             // objects within objects, templates' insides too
constexpr std::size_t kMaxObjects = 20000;  // built by one load, templates' insides too

void CheckCount(std::size_t count, std::size_t limit, const char* what, const std::string& where,
                const std::string& file) {
    if (count > limit) {
        throw DataError(
            file, where,
            std::to_string(count) + " " + what + ", more than the limit of " + std::to_string(limit));
    }
}

const std::vector<std::string> kObjectKeys = {"name",     "tag",        "layer",    "active", "transform",
                                              "children", "components", "template", "set"};

void CheckKeys(const json& node, const std::string& jsonPath, const std::string& file) {
    for (const auto& [key, value] : node.items()) {
        if (std::find(kObjectKeys.begin(), kObjectKeys.end(), key) == kObjectKeys.end()) {
            throw DataError(file, jsonPath + "/" + key, "unknown key of an object");
        }
    }
}

Vec3 ReadVec3(const json& value, const std::string& where, const std::string& file) {
    if (!value.is_array() || value.size() != 3 || !value[0].is_number() || !value[1].is_number() ||
        !value[2].is_number()) {
        throw DataError(file, where, "expected an array of 3 numbers");
    }
    return {ReadJsonFloat(value[0], file, where + "/0"), ReadJsonFloat(value[1], file, where + "/1"),
            ReadJsonFloat(value[2], file, where + "/2")};
}

// Every value is checked before it is read; should one slip through, it is
// still bad data of this file, never an internal failure.
template <class Body>
void Guarded(const std::string& file, Body&& body) {
    try {
        body();
    } catch (const json::exception& e) {
        throw DataError(file, "", std::string("unexpected value: ") + e.what());
    }
}

// Objects built by one call, so a failure can take them all back.
struct BuildGuard {
    Scene& scene;
    size_t firstObject;
    bool committed = false;
    explicit BuildGuard(Scene& s) : scene(s), firstObject(s.Objects().size()) { scene.BeginBatch(); }
    ~BuildGuard() {
        if (!committed) {
            // Never awoken, so they go without a single hook.
            const auto& objects = scene.Objects();
            std::vector<GameObject*> made;
            for (size_t i = firstObject; i < objects.size(); ++i) {
                made.push_back(objects[i].get());
            }
            for (GameObject* object : made) {
                scene.Destroy(object);
            }
            scene.AbandonBatch();
        }
    }
    void Commit() {
        committed = true;
        scene.EndBatch();
    }
};

}  // namespace

struct ObjectBuilder::FileContext {
    std::string file;
    std::map<std::string, GameObject*> paths;  // path of names in this file -> object
    std::vector<std::function<void(const PathResolver&)>> deferred;
};

ObjectBuilder::ObjectBuilder(Scene& scene, const Resources& resources)
    : _scene(scene), _resources(resources) {}

void ObjectBuilder::LoadScene(const std::filesystem::path& file) {
    LoadScene(Resources::ParseJsonFile(file), file.string());
}

void ObjectBuilder::LoadScene(const json& document, const std::string& fileName) {
    if (!document.is_object()) {
        throw DataError(fileName, "", "a scene file is a JSON object");
    }
    Resources::CheckFormat(document, fileName);
    if (!document.contains("objects") || !document["objects"].is_array()) {
        throw DataError(fileName, "/objects", "expected an array of objects");
    }
    BuildGuard guard(_scene);
    _firstObject = guard.firstObject;
    _limitedCounts.clear();
    FileContext context{fileName, {}, {}};
    const json& objects = document["objects"];
    CheckCount(objects.size(), kMaxObjects, "objects", "/objects", fileName);
    Guarded(fileName, [&] {
        for (size_t i = 0; i < objects.size(); ++i) {
            Build(objects[i], "/objects/" + std::to_string(i), nullptr, context, "", 0);
        }
        ResolveDeferred(context);
    });
    guard.Commit();
}

GameObject* ObjectBuilder::Instantiate(const Prefab& prefab, GameObject* parent, std::optional<Vec3> position,
                                       std::optional<Quat> rotation) {
    BuildGuard guard(_scene);
    _firstObject = guard.firstObject;
    _limitedCounts.clear();
    FileContext context{prefab.file, {}, {}};
    GameObject* root = nullptr;
    Guarded(prefab.file, [&] {
        root = Build(prefab.root, "/object", parent, context, "", 0);
        ResolveDeferred(context);
    });
    if (position) {
        root->GetTransform().SetPosition(*position);
    }
    if (rotation) {
        root->GetTransform().SetRotation(*rotation);
    }
    guard.Commit();
    return root;
}

void ObjectBuilder::ResolveDeferred(FileContext& context) {
    const PathResolver resolve = [&context](const std::string& path) -> GameObject* {
        const std::string key = !path.empty() && path.front() == '/' ? path.substr(1) : path;
        auto it = context.paths.find(key);
        return it == context.paths.end() ? nullptr : it->second;
    };
    for (auto& step : context.deferred) {
        step(resolve);
    }
    context.deferred.clear();
}

GameObject* ObjectBuilder::Build(const json& node, const std::string& jsonPath, GameObject* parent,
                                 FileContext& context, const std::string& parentPath, int depth) {
    if (!node.is_object()) {
        throw DataError(context.file, jsonPath, "an object must be a JSON object");
    }
    CheckKeys(node, jsonPath, context.file);
    if (!node.contains("name") || !node["name"].is_string()) {
        throw DataError(context.file, jsonPath + "/name", "every object needs a name string");
    }
    const std::string name = node["name"].get<std::string>();
    if (_scene.Objects().size() - _firstObject >= kMaxObjects) {
        throw DataError(context.file, jsonPath,
                        "more than the limit of " + std::to_string(kMaxObjects) +
                            " objects in one load (a template's insides count too)");
    }
    const std::string objectPath = parentPath.empty() ? name : parentPath + "/" + name;

    GameObject* object = nullptr;
    if (node.contains("template")) {
        object = BuildFromTemplate(node, jsonPath, parent, context, depth);
        // The instance's insides can be referenced from this file by their names.
        std::function<void(GameObject&, const std::string&)> index = [&](GameObject& o,
                                                                         const std::string& path) {
            context.paths.emplace(path, &o);
            for (Transform* child : o.GetTransform().Children()) {
                index(child->GetGameObject(), path + "/" + child->GetGameObject().Name());
            }
        };
        index(*object, objectPath);
    } else {
        if (node.contains("set")) {
            throw DataError(context.file, jsonPath + "/set", "\"set\" needs a \"template\"");
        }
        object = _scene.CreateObject(name, parent);
        context.paths.emplace(objectPath, object);
        ApplyObjectKeys(*object, node, jsonPath, context.file);
    }
    AddComponents(*object, node, jsonPath, context);
    AddChildren(*object, node, jsonPath, context, objectPath, depth);
    if (node.contains("active")) {
        if (!node["active"].is_boolean()) {
            throw DataError(context.file, jsonPath + "/active", "expected a boolean");
        }
        object->SetActive(node["active"].get<bool>());
    }
    return object;
}

GameObject* ObjectBuilder::BuildFromTemplate(const json& node, const std::string& jsonPath,
                                             GameObject* parent, FileContext& context, int depth) {
    if (!node["template"].is_string()) {
        throw DataError(context.file, jsonPath + "/template", "expected a template path string");
    }
    const std::string path = node["template"].get<std::string>();
    if (depth >= kMaxTemplateDepth) {
        throw DataError(context.file, jsonPath + "/template",
                        "templates nest too deeply (a template using itself?)");
    }
    std::shared_ptr<const Prefab> prefab = _resources.LoadPrefab(path);
    if (!prefab) {
        throw DataError(context.file, jsonPath + "/template", "unknown template '" + path + "'");
    }
    FileContext inner{prefab->file, {}, {}};
    GameObject* object = Build(prefab->root, "/object", parent, inner, "", depth + 1);
    ResolveDeferred(inner);
    ApplyObjectKeys(*object, node, jsonPath, context.file);
    if (node.contains("set")) {
        ApplySets(*object, node["set"], jsonPath + "/set", context);
    }
    return object;
}

void ObjectBuilder::ApplyObjectKeys(GameObject& object, const json& node, const std::string& jsonPath,
                                    const std::string& file) {
    if (node.contains("name")) {
        object.SetName(node["name"].get<std::string>());
    }
    if (node.contains("tag")) {
        if (!node["tag"].is_string()) {
            throw DataError(file, jsonPath + "/tag", "expected a string");
        }
        object.SetTag(node["tag"].get<std::string>());
    }
    if (node.contains("layer")) {
        const json& layer = node["layer"];
        if (!layer.is_number_integer() || layer.get<std::int64_t>() < 0 || layer.get<std::int64_t>() > 31) {
            throw DataError(file, jsonPath + "/layer", "expected an integer from 0 to 31");
        }
        object.SetLayer(static_cast<int>(layer.get<std::int64_t>()));
    }
    if (node.contains("transform")) {
        const json& t = node["transform"];
        const std::string where = jsonPath + "/transform";
        if (!t.is_object()) {
            throw DataError(file, where, "expected an object");
        }
        Transform& transform = object.GetTransform();
        for (const auto& [key, value] : t.items()) {
            if (key == "position") {
                transform.SetLocalPosition(ReadVec3(value, where + "/position", file));
            } else if (key == "scale") {
                transform.SetLocalScale(ReadVec3(value, where + "/scale", file));
            } else if (key == "rotation") {
                if (value.is_array() && value.size() == 4) {
                    float q[4];
                    for (size_t i = 0; i < 4; ++i) {
                        q[i] = ReadJsonFloat(value[i], file, where + "/rotation/" + std::to_string(i));
                    }
                    transform.SetLocalRotation(Quat(q[3], q[0], q[1], q[2]));
                } else {
                    transform.SetLocalEulerAngles(ReadVec3(value, where + "/rotation", file));
                }
            } else {
                throw DataError(file, where + "/" + key, "unknown key of a transform");
            }
        }
    }
}

void ObjectBuilder::AddComponents(GameObject& object, const json& node, const std::string& jsonPath,
                                  FileContext& context) {
    if (!node.contains("components")) {
        return;
    }
    const json& components = node["components"];
    if (!components.is_array()) {
        throw DataError(context.file, jsonPath + "/components", "expected an array");
    }
    CheckCount(components.size(), kMaxComponents, "components", jsonPath + "/components", context.file);
    auto& registry = ComponentRegistry::Instance();
    for (size_t i = 0; i < components.size(); ++i) {
        const std::string where = jsonPath + "/components/" + std::to_string(i);
        const json& entry = components[i];
        if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string()) {
            throw DataError(context.file, where, "a component needs a \"type\" string");
        }
        for (const auto& [key, value] : entry.items()) {
            if (key != "type" && key != "fields" && key != "enabled") {
                throw DataError(context.file, where + "/" + key, "unknown key of a component");
            }
        }
        const std::string type = entry["type"].get<std::string>();
        std::unique_ptr<Component> component = registry.Create(type);
        if (!component) {
            throw DataError(context.file, where + "/type", "unknown component type '" + type + "'");
        }
        if (const ComponentRegistry::LoadLimit* limit = registry.LoadLimitOf(type)) {
            if (++_limitedCounts[limit->kind] > limit->limit) {
                throw DataError(context.file, where,
                                "more than the limit of " + std::to_string(limit->limit) + " " + limit->kind +
                                    " in one load (a template's insides count too)");
            }
        }
        Component* added = object.AddComponent(std::move(component));
        added->SetDataOrigin(context.file + ": " + where);
        if (entry.contains("fields")) {
            ReadFields(*added, entry["fields"],
                       JsonFieldContext{
                           context.file, where + "/fields",
                           [&context](auto step) { context.deferred.push_back(std::move(step)); }, true});
        }
        if (entry.contains("enabled")) {
            if (!entry["enabled"].is_boolean()) {
                throw DataError(context.file, where + "/enabled", "expected a boolean");
            }
            added->SetEnabled(entry["enabled"].get<bool>());
        }
    }
}

void ObjectBuilder::AddChildren(GameObject& object, const json& node, const std::string& jsonPath,
                                FileContext& context, const std::string& objectPath, int depth) {
    if (!node.contains("children")) {
        return;
    }
    const json& children = node["children"];
    if (!children.is_array()) {
        throw DataError(context.file, jsonPath + "/children", "expected an array");
    }
    CheckCount(children.size(), kMaxChildren, "children", jsonPath + "/children", context.file);
    if (children.size() > 0 && _nesting >= kMaxNesting) {
        throw DataError(context.file, jsonPath + "/children",
                        "objects nest more than " + std::to_string(kMaxNesting) + " deep, the limit");
    }
    ++_nesting;
    struct Unnest {
        int& nesting;
        ~Unnest() { --nesting; }
    } unnest{_nesting};
    for (size_t i = 0; i < children.size(); ++i) {
        Build(children[i], jsonPath + "/children/" + std::to_string(i), &object, context, objectPath, depth);
    }
}

void ObjectBuilder::ApplySets(GameObject& object, const json& sets, const std::string& jsonPath,
                              FileContext& context) {
    if (!sets.is_object()) {
        throw DataError(context.file, jsonPath, "expected an object of \"Type\" or \"Child/Path:Type\" keys");
    }
    for (const auto& [key, fields] : sets.items()) {
        const std::string where = jsonPath + "/" + key;
        const auto colon = key.rfind(':');
        // Names such as "mixamorig:Head" hold colons too: the type is what follows the last one.
        const std::string childPath = colon == std::string::npos ? "" : key.substr(0, colon);
        const std::string type = colon == std::string::npos ? key : key.substr(colon + 1);
        GameObject* target = &object;
        if (!childPath.empty()) {
            Transform* found = object.GetTransform().Find(childPath);
            if (found == nullptr) {
                throw DataError(context.file, where, "the template has no child '" + childPath + "'");
            }
            target = &found->GetGameObject();
        }
        Component* component = nullptr;
        for (const auto& c : target->Components()) {
            if (type == c->TypeName()) {
                component = c.get();
                break;
            }
        }
        if (component == nullptr) {
            throw DataError(context.file, where, "no " + type + " on '" + target->Name() + "'");
        }
        ReadFields(
            *component, fields,
            JsonFieldContext{context.file, where,
                             [&context](auto step) { context.deferred.push_back(std::move(step)); }, true});
    }
}

}  // namespace platform
