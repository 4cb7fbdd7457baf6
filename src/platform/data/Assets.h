#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/data/Resources.h"

namespace platform {

class Component;
class Engine;
class GameObject;
class Scene;

// The engine's view of the assets folder: resources by path, templates to
// instantiate, and the build list of scenes (assets/scenes/build.json names
// them in order: scene 0, scene 1, ...).
class Assets : public EngineSystem {
public:
    explicit Assets(std::filesystem::path assetsDir) : _resources(std::move(assetsDir)) {}

    const Resources& GetResources() const { return _resources; }

    // Registers every scene of the build list with the engine's scene
    // manager. Throws DataError for a malformed list.
    void RegisterScenes(Engine& engine);

    // A copy of the template at `path` ("Maps/Map_3"). A missing template is
    // an ordinary answer (null); a malformed one is logged, reported to the
    // engine as bad data (the program stops once the frame is over) and also
    // gives null.
    GameObject* Instantiate(Scene& scene, const std::string& path, GameObject* parent = nullptr,
                            std::optional<Vec3> position = std::nullopt,
                            std::optional<Quat> rotation = std::nullopt);

    static Assets& Of(Engine& engine);

private:
    Resources _resources;
};

// Game-side shorthand: Instantiate(*this, "Maps/Map_0", parent).
GameObject* Instantiate(Component& caller, const std::string& path, GameObject* parent = nullptr,
                        std::optional<Vec3> position = std::nullopt,
                        std::optional<Quat> rotation = std::nullopt);

}  // namespace platform
