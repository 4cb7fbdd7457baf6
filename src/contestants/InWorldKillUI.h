#pragma once

#include "contestants/InWorldLabel.h"

namespace game {

// The kill label: rises to height 5 as it shows, with a punch of its scale.
// One live instance; a second one removes its own object on creation.
class InWorldKillUI final : public InWorldLabel {
public:
    FREEZESHOT_COMPONENT(InWorldKillUI)

    static inline platform::Ref<InWorldKillUI> Instance;

    platform::Ref<platform::Text> headShotText;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void ActivateHeadShotUI(const platform::Vec3& startPos);

private:
    void AnimateText(platform::Text* text);
};

}  // namespace game
