#include "platform/data/Assets.h"

#include <cassert>

#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Scene.h"
#include "platform/data/ObjectBuilder.h"

namespace platform {

void Assets::RegisterScenes(Engine& engine) {
    const std::string listFile = (_resources.AssetsDir() / "scenes/build.json").string();
    auto list = _resources.LoadJson("scenes/build");
    if (!list) {
        throw DataError(listFile, "", "the build list of scenes is missing");
    }
    if (!list->is_object() || !list->contains("scenes") || !(*list)["scenes"].is_array()) {
        throw DataError(listFile, "/scenes", "expected an array of scene names");
    }
    const auto& scenes = (*list)["scenes"];
    for (size_t i = 0; i < scenes.size(); ++i) {
        if (!scenes[i].is_string()) {
            throw DataError(listFile, "/scenes/" + std::to_string(i), "expected a scene name");
        }
        const std::string name = scenes[i].get<std::string>();
        const auto file = _resources.AssetsDir() / "scenes" / (name + ".json");
        engine.Scenes().RegisterScene(static_cast<int>(i), name, [this, file](Scene& scene) {
            ObjectBuilder(scene, _resources).LoadScene(file);
        });
    }
}

GameObject* Assets::Instantiate(Scene& scene, const std::string& path, GameObject* parent,
                                std::optional<Vec3> position, std::optional<Quat> rotation) {
    try {
        auto prefab = _resources.LoadPrefab(path);
        if (!prefab) {
            return nullptr;
        }
        return ObjectBuilder(scene, _resources).Instantiate(*prefab, parent, position, rotation);
    } catch (const DataError& e) {
        scene.GetEngine().GetLog().Error(e.what());
        scene.GetEngine().ReportDataError(e.what());
        return nullptr;
    }
}

Assets& Assets::Of(Engine& engine) {
    auto* assets = engine.GetSystem<Assets>();
    assert(assets != nullptr && "the engine was built without an assets folder");
    return *assets;
}

GameObject* Instantiate(Component& caller, const std::string& path, GameObject* parent,
                        std::optional<Vec3> position, std::optional<Quat> rotation) {
    return Assets::Of(caller.GetEngine()).Instantiate(caller.GetScene(), path, parent, position, rotation);
}

}  // namespace platform
