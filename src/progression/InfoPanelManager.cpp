/*
 * Fills the rank block from one reading of the current rank, which is passed on to every later
 * query so that name, score, bar and picture all describe the same rank. Each widget is optional
 * and is skipped on its own.
 */
#include "progression/InfoPanelManager.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "progression/NumberText.h"
#include "progression/RankManager.h"
#include "progression/RankState.h"

namespace game {

void InfoPanelManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("rankImage", rankImage);
    fields.Field("rankScoreText", rankScoreText);
    fields.Field("fillImage", fillImage);
    fields.Field("rankNameText", rankNameText);
}

void InfoPanelManager::OnEnable() {
    const int r = RankState::CurrentRank(GetPrefs(), GetLog());
    const float p = RankState::Progress(GetPrefs(), GetLog(), r);
    const float q = RankState::Required(GetPrefs(), GetLog(), r);
    if (platform::Text* name = rankNameText.Get()) {
        name->SetText(RankState::Name(GetPrefs(), r));
    }
    if (platform::Text* score = rankScoreText.Get()) {
        // The text and the bar below share the same two values, so they cannot disagree.
        score->SetText(NumberText::Pattern0(p) + "/" + NumberText::Pattern0(q));
    }
    if (platform::Image* fill = fillImage.Get()) {
        fill->SetFillAmount(RankState::Fill(p, q));
    }
    RankManager* ranks = RankManager::Instance.Get();
    // The picture is looked up by the rank's key, not by its displayed name.
    if (platform::Image* image = rankImage.Get(); image != nullptr && ranks != nullptr) {
        image->SetPicture(ranks->GetRankImage(RankState::RankKey(r)));
    }
}

}  // namespace game
