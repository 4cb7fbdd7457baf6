/*
 * Plays the level score into the rank bar as a display kept apart from the stored result. OnEnable
 * takes the score and starts the wait, Start copies the saved rank into members, and Update stays
 * idle until the routine sets _active. Each step then moves one point from _sessionScore to
 * _currentRankProgress, and GetNextRankInfo swaps the rank shown. Finished works the score out
 * again from the session counters before paying it, so those counters must stay unchanged until
 * the count has ended.
 */
#include "progression/ScoreUIManager.h"

#include "platform/animation/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "presentation/SoundManager.h"
#include "presentation/UiConfetti.h"
#include "progression/NumberText.h"
#include "progression/RankManager.h"
#include "progression/RankState.h"

namespace game {

namespace {

constexpr double kCountDelay = 1.0;
constexpr int kLastRank = RankState::kRankCount;

void PlaySound(const char* name) {
    if (SoundManager* sounds = SoundManager::Instance.Get()) {
        sounds->Play(name);
    }
}

}  // namespace

void ScoreUIManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("rankImage", rankImage);
    fields.Field("rankBarFillImage", rankBarFillImage);
    fields.Field("rankScoreText", rankScoreText);
    fields.Field("rankNameText", rankNameText);
    fields.Field("scoreText", scoreText);
    fields.Field("nextLevelButton", nextLevelButton);
    fields.Field("rankBarAnimator", rankBarAnimator);
    fields.Field("rankFillAnimator", rankFillAnimator);
    fields.Field("confettiParticle", confettiParticle);
    fields.Field("_sleepTime", _sleepTime);
}

// The two counters weigh the same: 5 kills, 2 headshots and an allowance of 3 give (5 + 2) x 3 x 3
// = 63. The store is read at each call, and both OnEnable and Finished use the answer.
int ScoreUIManager::GetScore() const {
    const int kills = GetPrefs().GetInt("session_kill");
    const int headshots = GetPrefs().GetInt("session_headshot");
    const int allowance = GetPrefs().GetInt("session_escape_allowance");
    // Widened, so a hand-edited save cannot overflow the product.
    const long long score = (static_cast<long long>(kills) + headshots) * allowance * 3;
    if (score < 0) {
        GetLog().Warning("Level score from the session counters is " + std::to_string(score) +
                         ", below 0; 0 is counted");
        return 0;
    }
    // The cap keeps the conversion to int in range.
    return score > 1'000'000'000 ? 1'000'000'000 : static_cast<int>(score);
}

void ScoreUIManager::OnEnable() {
    // _enabled is never cleared again. Without this guard a second showing would start a new
    // count, and its end would pay the coins and the rank score a second time.
    if (_enabled) {
        return;
    }
    _enabled = true;
    _counter = _sleepTime;
    _sessionScore = static_cast<float>(GetScore());
    if (platform::Text* text = scoreText.Get()) {
        text->SetText(NumberText::Pattern0(_sessionScore));
    }
    StartRoutine(StartCountingLater());
}

platform::Routine ScoreUIManager::StartCountingLater() {
    // Update returns at once while _active is false, so the full score stands still during this
    // wait. The fill animator follows the count: Start turns it off, this routine turns it on and
    // Finished turns it off again.
    co_await platform::WaitForSeconds{kCountDelay};
    _active = true;
    SetFillAnimator(true);
}

void ScoreUIManager::SetFillAnimator(bool enabled) {
    if (platform::Animator* animator = rankFillAnimator.Get()) {
        animator->SetEnabled(enabled);
    }
}

void ScoreUIManager::ShowRankPicture() {
    RankManager* ranks = RankManager::Instance.Get();
    // The picture needs a live RankManager, which looks the name up in its list; the rank's name
    // comes from the store and is set without one too.
    if (platform::Image* image = rankImage.Get(); image != nullptr && ranks != nullptr) {
        image->SetPicture(ranks->GetRankImage(_currentRankName));
    }
    if (platform::Text* name = rankNameText.Get()) {
        name->SetText(RankState::Name(GetPrefs(), _currentRank));
    }
}

void ScoreUIManager::Start() {
    SetFillAnimator(false);
    // The rank is read first because the keys of its progress and requirement are built from it.
    // The count then works on these copies, so what Finished hands to the RankManager does not
    // shift the progress being displayed.
    _currentRank = RankState::CurrentRank(GetPrefs(), GetLog());
    _currentRankName = RankState::RankKey(_currentRank);
    _currentRankProgress = RankState::Progress(GetPrefs(), GetLog(), _currentRank);
    _currentRankProgressRequired = RankState::Required(GetPrefs(), GetLog(), _currentRank);
    if (platform::Text* text = rankScoreText.Get()) {
        text->SetText(NumberText::Shortest(_currentRankProgress) + "/" +
                      NumberText::Shortest(_currentRankProgressRequired));
    }
    if (platform::Image* fill = rankBarFillImage.Get()) {
        fill->SetFillAmount(RankState::Fill(_currentRankProgress, _currentRankProgressRequired));
    }
    ShowRankPicture();
}

void ScoreUIManager::Update() {
    if (!_active) {
        return;
    }
    _counter -= GetTime().DeltaTime();
    if (_counter > 0.0f) {
        return;
    }
    _counter = _sleepTime;
    // Reached only when the score was 0 from the start, since the last point of a real count
    // clears _active below. Finished must run here as well, or the next-level button would not
    // appear.
    if (_sessionScore <= 0.0f) {
        // Nothing to count: the bar stays where the rank stood.
        _active = false;
        Finished();
        if (platform::Text* text = scoreText.Get()) {
            text->GetGameObject().SetActive(false);
        }
        return;
    }
    _sessionScore -= 1.0f;
    PlaySound("Tick");
    // On the last point the result is stored first, but the method goes on, so the bar still gains
    // that point. A score of 3 leaves 2, 1 and 0 over three steps, and the third one hides the
    // score text.
    if (_sessionScore <= 0.0f) {
        _active = false;
        Finished();
    }
    if (platform::Text* text = scoreText.Get()) {
        if (_sessionScore <= 0.0f) {
            text->GetGameObject().SetActive(false);
        } else {
            text->SetText(NumberText::Pattern0(_sessionScore));
        }
    }
    // The test comes before the point is added, so a bar that reaches 1000/1000 stays full for one
    // step and the next point opens the following rank.
    if (_currentRankProgress >= _currentRankProgressRequired) {
        GetNextRankInfo(_currentRankProgressRequired - _currentRankProgress);
    }
    _currentRankProgress += 1.0f;
    if (platform::Text* text = rankScoreText.Get()) {
        text->SetText(NumberText::Pattern0(_currentRankProgress) + "/" +
                      NumberText::Pattern0(_currentRankProgressRequired));
    }
    if (platform::Image* fill = rankBarFillImage.Get()) {
        fill->SetFillAmount(RankState::Fill(_currentRankProgress, _currentRankProgressRequired));
    }
}

void ScoreUIManager::GetNextRankInfo(float carryOn) {
    // The last rank has nothing after it, so the count goes on in place: with a requirement of
    // 1500 the text runs on to 1501/1500.
    if (_currentRank >= kLastRank) {
        return;
    }
    ++_currentRank;
    // Both the number and the name must be updated before ShowRankPicture, which takes the text
    // from one and the picture from the other.
    _currentRankName = RankState::RankKey(_currentRank);
    ShowRankPicture();
    _currentRankProgress = carryOn;
    _currentRankProgressRequired = RankState::Required(GetPrefs(), GetLog(), _currentRank);
    if (platform::Animator* animator = rankBarAnimator.Get()) {
        animator->SetTrigger(RankUp);
    }
    // What the trigger stands for on screen: the new rank's picture jumps.
    if (platform::Image* image = rankImage.Get()) {
        platform::Tween::PunchScale(image->GetTransform(), {0.6f, 0.6f, 0.0f}, 0.6f, 6);
    }
    if (UiConfetti* confetti = confettiParticle.Get()) {
        confetti->Play();
    }
    PlaySound("RankUp");
}

void ScoreUIManager::Finished() {
    SetFillAnimator(false);
    const int s = GetScore();
    // A score of 63 adds 31.5. The coins are stored before the RankManager is looked up, so they
    // are paid even when the scene has none.
    GetPrefs().SetFloat("coin", GetPrefs().GetFloat("coin") + static_cast<float>(s) * 0.5f);
    if (RankManager* ranks = RankManager::Instance.Get()) {
        ranks->AddScoreToRank(static_cast<float>(s));
    } else {
        GetLog().Warning("Score screen: no RankManager in the scene; the score is not added to the rank");
    }
    // Shown last, when the coins and the rank score have already been handed over.
    if (platform::GameObject* button = nextLevelButton.Get()) {
        button->SetActive(true);
    }
}

}  // namespace game
