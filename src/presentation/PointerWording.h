#pragma once

#include <string>

#include "platform/core/Component.h"

namespace game {

// Words a prompt for the pointer the player has: the Text on this object
// keeps its own words (a finger's, "TAP TO START") on a machine with a
// touch screen, and takes `mouseText` ("CLICK TO START") on one without;
// the Image on it likewise keeps its picture (a hand) or takes
// `mousePicture`. Either left empty keeps what the object has. A headless
// run counts as a touch screen, so its trace keeps the finger's words.
class PointerWording final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(PointerWording)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;

    std::string mouseText;
    std::string mousePicture;
};

}  // namespace game
