/*
 * Shows the tutorial offer at start on a first launch, and loads the tutorial scene or hides the
 * offer when asked.
 */
#include "presentation/TutorialOffer.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/SceneManager.h"
#include "progression/PlayerPrefManager.h"

namespace game {

void TutorialOffer::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("offer", offer);
}

void TutorialOffer::Start() {
    const PlayerPrefManager* prefs = PlayerPrefManager::Instance.Get();
    // Without a PlayerPrefManager a first launch can't be told, so the offer keeps the state the
    // scene gave it.
    if (prefs != nullptr && prefs->FirstLaunch()) {
        if (platform::GameObject* panel = offer.Get()) {
            panel->SetActive(true);
        }
    }
}

void TutorialOffer::PlayTutorial() {
    GetEngine().Scenes().LoadScene(kTutorialScene);
}

void TutorialOffer::CloseOffer() {
    if (platform::GameObject* panel = offer.Get()) {
        panel->SetActive(false);
    }
}

}  // namespace game
