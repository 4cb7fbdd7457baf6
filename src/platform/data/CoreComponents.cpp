#include "platform/data/CoreComponents.h"

#include "platform/core/Camera.h"
#include "platform/data/ComponentRegistry.h"

namespace platform {

void RegisterCoreComponents() {
    ComponentRegistry::Instance().Register<Camera>();
}

}  // namespace platform
