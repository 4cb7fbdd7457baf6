#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class Animator;
class GameObject;
class Image;
class Text;
}  // namespace platform

namespace game {

class UIManager;
class UiConfetti;

// The gun progress screen, 1.5 s after a passed level's win panel opens: the
// gun being earned is revealed from under a dark cover in proportion to its
// prize progress while a percentage counts up. A complete prize is then
// celebrated and the player chooses: claim it through a rewarded
// advertisement (UnlockGun, and GunTaken once the reward arrives) or give it
// up (LosePrize, with the hand-over bound to the same control). Otherwise,
// or once claimed, the screen hands over to the score screen after 1 s; with
// every prize complete it hands over at once.
//
// The first live screen is Instance; a later one destroys itself. At most
// one reveal step runs per frame. Main thread only.
class ProgressUIManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(ProgressUIManager)

    static inline platform::Ref<ProgressUIManager> Instance;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Shows the rewarded advertisement when one is ready; otherwise nothing
    // (with a log line), and the player may press again.
    void UnlockGun();
    // The reward arrived: claims the prize once per screen.
    void GunTaken();
    void LosePrize();
    void PrepareForScoreUI();
    void OpenCorrectUI();
    // The title over a completed prize: the cheer, and the gun it wins.
    static std::string UnlockTitle(const std::string& gun);

    bool Revealing() const { return _isActive; }

    // Set in the scene.
    platform::Ref<platform::Image> prizeGunImage;
    platform::Ref<platform::Image> prizeGunBlackOverlayImage;
    platform::Ref<platform::Text> progressText;
    platform::Ref<platform::GameObject> watchAdBtn;
    platform::Ref<UiConfetti> confettiParticle;
    platform::Ref<platform::GameObject> gunUnlockBackground;
    platform::Ref<platform::GameObject> gunUnlockText;
    platform::Ref<platform::GameObject> scoreUI;
    platform::Ref<platform::GameObject> winUI;

    static constexpr const char* Claimed = "claimed";

private:
    void UnlockGunAnimation();
    platform::Routine ScoreUIAfterASecond();
    void PlayConfetti();

    platform::Ref<UIManager> _uiManager;
    bool _isActive = false;
    float _waitTime = 0.015f;
    float _hold = 0.015f;
    float _maxInt = 0.0f;
    float _counter = 0.0f;
    float _targetFill = 0.0f;
    platform::Ref<platform::Animator> _gunImageAnimator;
    platform::Ref<platform::Animator> _gunUnlockbackgroundAnimator;
    platform::Ref<platform::Animator> _gunUnlockTextAnimator;
    bool _opened = false;
};

}  // namespace game
