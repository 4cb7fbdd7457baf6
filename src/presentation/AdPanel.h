#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace game {

// The window's view of the ad on screen: a desktop has no ad network, so an
// advertisement from the simulated mediation is shown as a full-screen panel
// plainly labelled as one, with its kind, the seconds left and, once its
// timeline allows, a close control (CloseAd). It reads the ad service each
// frame rather than its events, so a panel in a scene loaded while an ad is
// running shows that ad too. The texts are set without tracing: they change
// every second of every ad and say nothing the "ad" trace events do not.
class AdPanel : public platform::Component {
public:
    FREEZESHOT_COMPONENT(AdPanel)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Update() override;

    // The close control.
    void CloseAd();

    // Set in the scene: the panel (hidden while no ad shows), its texts and
    // its close control.
    platform::Ref<platform::GameObject> panel;
    platform::Ref<platform::Text> kindText;
    platform::Ref<platform::Text> timeText;
    platform::Ref<platform::GameObject> closeButton;
};

}  // namespace game
