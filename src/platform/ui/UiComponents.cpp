#include "platform/ui/UiComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ClickBinding.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Widget.h"

namespace platform {

void RegisterUiComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Widget>();
    registry.Register<Canvas>();
    registry.Register<Text>();
    registry.Register<Image>();
    registry.Register<Button>();
    registry.Register<ClickBinding>();
    registry.Register<Slider>();
    registry.Register<Gradient>();
}

}  // namespace platform
