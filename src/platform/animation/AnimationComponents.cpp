#include "platform/animation/AnimationComponents.h"

#include "platform/animation/Animator.h"
#include "platform/animation/BoolSpin.h"
#include "platform/data/ComponentRegistry.h"

namespace platform {

void RegisterAnimationComponents() {
    ComponentRegistry::Instance().Register<Animator>();
    ComponentRegistry::Instance().Register<BoolSpin>();
}

}  // namespace platform
