#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

// The way into the tutorial level from the game's start screen: the "How to
// play" control calls PlayTutorial(), and on the very first launch (no saved
// progress yet) the offer panel shows beside the start control before level 1.
// The offer never covers the start control: starting the level is always one
// tap, and the start screen closing takes the offer with it.
class TutorialOffer final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(TutorialOffer)

    // The tutorial level's scene number.
    static constexpr int kTutorialScene = 2;

    // Set in the scene: hidden there, shown on a first launch.
    platform::Ref<platform::GameObject> offer;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;

    void PlayTutorial();
    void CloseOffer();
};

}  // namespace game
