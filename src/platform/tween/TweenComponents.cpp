#include "platform/tween/TweenComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/tween/TweenRunner.h"

namespace platform {

void RegisterTweenComponents() {
    ComponentRegistry::Instance().Register<TweenRunner>();
}

}  // namespace platform
