#include "services/SceneLoader.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/SceneManager.h"
#include "platform/services/Services.h"

namespace game {

void SceneLoader::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("scene", scene);
    fields.Field("delaySeconds", delaySeconds);
}

void SceneLoader::Awake() {
    // The outside services stay up for the whole run once the first scene
    // has started them; the level's analytics sends need them.
    if (auto* services = GetEngine().GetSystem<platform::Services>()) {
        services->Analytics().Initialize();
    }
}

void SceneLoader::Start() {
    if (delaySeconds <= 0.0f) {
        Load();
        return;
    }
    StartRoutine(LoadAfterDelay());
}

platform::Routine SceneLoader::LoadAfterDelay() {
    co_await platform::WaitForSeconds{delaySeconds};
    Load();
}

void SceneLoader::Load() {
    // A request, carried out at the end of the frame: the rest of this frame
    // still runs in the old scene.
    GetEngine().Scenes().LoadScene(scene);
}

}  // namespace game
