#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animator.h"
#include "platform/data/ComponentRegistry.h"

namespace platform {

void RegisterAnimationComponents() {
    ComponentRegistry::Instance().Register<Animator>();
}

}  // namespace platform
