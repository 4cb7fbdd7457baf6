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

class UiConfetti;

// The score screen after a passed level. Shown by the gun progress screen,
// it computes the level score from the session counters, waits a second,
// then counts it down one point per step (a "Tick" each step) while the rank
// bar beside it fills one point per step, moving to the next rank with the
// "RankUp" trigger, a punch of the rank picture and confetti when a rank is
// filled. When the count ends it stores the result once, from the store:
// half the score to "coin", the whole score to the rank state; then it shows
// the next-level button. The count is only a display.
//
// At most one step runs per frame (the step timer is reset, not reduced), so
// a score of S takes S frames at 60 fps. It counts once per scene: showing
// it again does nothing. Main thread only.
class ScoreUIManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(ScoreUIManager)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // ("session_kill" + "session_headshot") x "session_escape_allowance" x 3.
    int GetScore() const;

    bool Counting() const { return _active; }
    float DisplayedProgress() const { return _currentRankProgress; }
    int DisplayedRank() const { return _currentRank; }
    float ScoreLeft() const { return _sessionScore; }

    // Set in the scene.
    platform::Ref<platform::Image> rankImage;
    platform::Ref<platform::Image> rankBarFillImage;
    platform::Ref<platform::Text> rankScoreText;
    platform::Ref<platform::Text> rankNameText;
    platform::Ref<platform::Text> scoreText;
    platform::Ref<platform::GameObject> nextLevelButton;
    platform::Ref<platform::Animator> rankBarAnimator;
    platform::Ref<platform::Animator> rankFillAnimator;
    platform::Ref<UiConfetti> confettiParticle;

    static constexpr const char* RankUp = "RankUp";

private:
    platform::Routine StartCountingLater();
    void GetNextRankInfo(float carryOn);
    void Finished();
    void ShowRankPicture();
    void SetFillAnimator(bool enabled);

    bool _active = false;
    bool _enabled = false;
    float _sleepTime = 0.005f;
    float _counter = 0.0f;
    float _currentRankProgress = 0.0f;
    float _currentRankProgressRequired = 0.0f;
    float _sessionScore = 0.0f;
    std::string _currentRankName;
    int _currentRank = 0;
};

}  // namespace game
