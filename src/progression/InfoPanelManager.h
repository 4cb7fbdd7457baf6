#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
class Text;
}  // namespace platform

namespace game {

// The rank block of the info panel: each time the panel is shown it reads
// the current rank's name, progress and requirement from the store and its
// picture through RankManager (left as it was when there is no manager).
// It keeps no state. Main thread only.
class InfoPanelManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(InfoPanelManager)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void OnEnable() override;

    // Set in the scene.
    platform::Ref<platform::Image> rankImage;
    platform::Ref<platform::Text> rankScoreText;
    platform::Ref<platform::Image> fillImage;
    platform::Ref<platform::Text> rankNameText;
};

}  // namespace game
