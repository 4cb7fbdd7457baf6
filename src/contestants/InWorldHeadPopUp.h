#pragma once

#include "contestants/InWorldLabel.h"

namespace game {

// The head-shot pop-up: shows at most once per scene, without tweens of its
// own. One live instance; a second one removes its own object on creation.
class InWorldHeadPopUp final : public InWorldLabel {
public:
    FREEZESHOT_COMPONENT(InWorldHeadPopUp)

    static inline platform::Ref<InWorldHeadPopUp> Instance;

    bool used = false;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void ActivateHeadShotUI(const platform::Vec3& startPos);

private:
    void AnimateText();
};

}  // namespace game
