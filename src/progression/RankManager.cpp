/*
 * Adds scores to the player's rank and shows the rank on screen. The rank, its progress and its
 * requirement live in the prefs store and are read through RankState each time, so the methods
 * share no progress in memory. Start draws the stored state once through ConstructCorrectRankInfo;
 * AddScoreToRank writes to the store without redrawing. The length of rankImages sets the highest
 * rank.
 */
#include "progression/RankManager.h"

#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/NumberText.h"
#include "progression/PlayerPrefManager.h"
#include "progression/RankState.h"

namespace game {

void RankManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("currentRankImage", currentRankImage);
    fields.Field("experienceFillBar", experienceFillBar);
    fields.Field("experienceText", experienceText);
    fields.Field("rankNameText", rankNameText);
    fields.Field("rankImages", rankImages);
}

void RankManager::Awake() {
    if (!platform::ClaimInstance(Instance, this)) {
        GetScene().Destroy(this);
        return;
    }
}

void RankManager::Start() {
    ConstructCorrectRankInfo();
}

void RankManager::AddScoreToRank(float newScore) {
    // NaN does not compare as below zero, so the sign test alone would let it through into the
    // saved progress.
    if (!std::isfinite(newScore) || newScore < 0.0f) {
        GetLog().Warning("AddScoreToRank: a score of " + NumberText::Shortest(newScore) +
                         " is not 0 or more; the rank is left as it is");
        return;
    }
    // A hand-edited rank out of range is put right first, so the count
    // below starts from a rank that exists.
    const int first = RankState::CurrentRank(GetPrefs(), GetLog());
    if (GetPrefs().GetInt("currentRank", 0) != first) {
        GetPrefs().SetInt("currentRank", first);
    }
    // Each pass through the loop either leaves a rank below the last one (so
    // it runs at most once per rank) or stores the rest and ends.
    float s = newScore;
    // With rank 1 at 800 of 1000, a score of 500 fills rank 1 to 1000, moves to rank 2 and carries
    // 300 on, which is stored there if rank 2 needs more. Reaching the requirement exactly moves
    // up too, with 0 carried. At the last rank the whole rest is added, even past the requirement.
    for (;;) {
        const int r = RankState::CurrentRank(GetPrefs(), GetLog());
        const float p = RankState::Progress(GetPrefs(), GetLog(), r);
        const float q = RankState::Required(GetPrefs(), GetLog(), r);
        if (p + s >= q && !CheckIfLastRank()) {
            GetPrefs().SetFloat(RankState::RankKey(r, "_progress"), q);
            if (PlayerPrefManager* prefs = PlayerPrefManager::Instance.Get()) {
                prefs->NextRank();
            } else {
                GetPrefs().SetInt("currentRank", r + 1);
            }
            s = p + s - q;
            continue;
        }
        // UpdateCurrentProgress would read (and warn about) p again.
        GetPrefs().SetFloat(RankState::RankKey(r, "_progress"), p + s);
        return;
    }
}

// The match is exact, and no match gives an empty string, which ConstructCorrectRankInfo takes as
// "no picture".
std::string RankManager::GetRankImage(const std::string& rankName) const {
    for (const std::string& picture : rankImages) {
        if (picture == rankName) {
            return picture;
        }
    }
    GetLog().Warning("RankManager: no rank picture named '" + rankName + "' in rankImages");
    return {};
}

bool RankManager::CheckIfLastRank() const {
    // The scene must list one picture per rank: with four, rank 4 is the last; with an empty list
    // every rank counts as last and none is left.
    return RankState::CurrentRank(GetPrefs(), GetLog()) >= static_cast<int>(rankImages.size());
}

// Adds without testing the requirement, so it cannot move the player up a rank.
void RankManager::UpdateCurrentProgress(int currentRank, float newScore) {
    const float progress = RankState::Progress(GetPrefs(), GetLog(), currentRank);
    GetPrefs().SetFloat(RankState::RankKey(currentRank, "_progress"), progress + newScore);
}

void RankManager::ConstructCorrectRankInfo() {
    const int r = RankState::CurrentRank(GetPrefs(), GetLog());
    const float p = RankState::Progress(GetPrefs(), GetLog(), r);
    const float q = RankState::Required(GetPrefs(), GetLog(), r);
    if (platform::Image* bar = experienceFillBar.Get()) {
        bar->SetFillAmount(RankState::Fill(p, q));
    }
    // A missing picture leaves the image as the scene set it.
    const std::string picture = GetRankImage(RankState::RankKey(r));
    if (platform::Image* image = currentRankImage.Get(); image != nullptr && !picture.empty()) {
        image->SetPicture(picture);
    }
    if (platform::Text* text = experienceText.Get()) {
        text->SetText(NumberText::Shortest(p) + "/" + NumberText::Shortest(q));
    }
    if (platform::Text* name = rankNameText.Get()) {
        name->SetText(RankState::Name(GetPrefs(), r));
    }
}

}  // namespace game
