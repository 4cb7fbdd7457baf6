#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace game {

// The start screen's level bar: the numbers of the current block of four
// levels, a bar filled by the levels of the block already passed, and the
// icon of the gun prize the block completes (a neutral icon once every prize
// is complete). Filled once, before the first frame, and only when a live
// GunImageDataBank exists (whose earlier Start has chosen this scene's
// prize); otherwise the scene's values stay.
//
// The first live bar is Instance; a later one destroys itself. Main thread only.
class LevelBarManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(LevelBarManager)

    static inline platform::Ref<LevelBarManager> Instance;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    void LoadProgressBar();
    void PasteNumbers(std::int64_t start);
    void UpdateProgressBar();
    void UpdatePrizeImage();

    // The first level of level's block of four: 1 for 1..4, 5 for 5..8.
    // Wide, as a saved level may be any int and its block reach past one.
    static std::int64_t BlockStart(int level);
    // Passed levels of the block before `level`: 0, 1, 2, 3.
    static int BlockSteps(int level);

    // Set in the scene.
    platform::Ref<platform::Image> progressBar;
    std::vector<platform::Ref<platform::Text>> levelNumbers;
    platform::Ref<platform::GameObject> prizeImage;

private:
    float _fillAmount = 0.35f;
};

}  // namespace game
