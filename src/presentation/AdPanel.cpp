/*
 * Mirrors the ad service's current advertisement into a panel by polling it each frame. While
 * there is an ad, the panel is up and its texts and close control are refreshed; with none, only
 * the panel is hidden and its contents stay as they were. Closing just asks the service, and the
 * next poll that finds no ad takes the panel down.
 */
#include "presentation/AdPanel.h"

#include <cmath>
#include <string>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/services/Services.h"
#include "platform/ui/Text.h"
#include "progression/NumberText.h"

namespace game {

namespace {

// Compares with the object's own flag first, so calls made every frame change it only on a
// transition.
void SetActive(const platform::Ref<platform::GameObject>& object, bool active) {
    if (platform::GameObject* o = object.Get(); o != nullptr && o->ActiveSelf() != active) {
        o->SetActive(active);
    }
}

}  // namespace

void AdPanel::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("panel", panel);
    fields.Field("kindText", kindText);
    fields.Field("timeText", timeText);
    fields.Field("closeButton", closeButton);
}

void AdPanel::Update() {
    auto* services = GetEngine().GetSystem<platform::Services>();
    const auto ad = services != nullptr ? services->Ads().Showing() : std::nullopt;
    SetActive(panel, ad.has_value());
    if (!ad) {
        return;
    }
    if (platform::Text* kind = kindText.Get()) {
        kind->text =
            ad->rewarded ? "Rewarded video: watch to the end to claim your gun" : "Sponsored message";
    }
    // Rounds up, so 2.1 seconds left reads 3; the clamp stops an overrun from going negative.
    const int left = static_cast<int>(std::ceil(std::max(0.0, ad->lengthSeconds - ad->elapsedSeconds)));
    if (platform::Text* time = timeText.Get()) {
        time->text = "Ends in " + NumberText::Decimal(left) + " s";
    }
    SetActive(closeButton, ad->closable);
}

void AdPanel::CloseAd() {
    if (auto* services = GetEngine().GetSystem<platform::Services>()) {
        services->Ads().CloseShowing();
    }
}

}  // namespace game
