/*
 * Polls the keyboard each frame and turns held keys into direct calls on the level manager, the
 * stand-alone figure, the saved level and the clock. The checks are independent, so several keys
 * held together all act in the same frame, in the order written.
 */
#include "level/DevTool.h"

#include <limits>

#include "contestants/AdVideoNpcTakeDown.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefsStore.h"
#include "weapons/Scope.h"

namespace game {

namespace {
constexpr int kGameScene = 1;
}

void DevTool::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("_scope", _scope);
}

bool DevTool::Held(const char* key) const {
    const platform::Input* input = GetEngine().GetSystem<platform::Input>();
    // Down at any moment of the frame: a press let go within the same frame
    // still counts once.
    return input != nullptr && (input->GetKey(key) || input->GetKeyDown(key));
}

void DevTool::Update() {
    // Looked up afresh each frame; while there is no manager, S, F and D do nothing and B only
    // logs.
    GeneralManager* manager = GeneralManager::Instance.Get();
    if (Held("Space")) {
        GetEngine().Scenes().LoadScene(kGameScene);
    }
    if (Held("S") && manager != nullptr) {
        manager->DeveloperInstantGameStart();
    }
    (void)Held("A");  // read and left alone
    if (Held("F") && manager != nullptr) {
        manager->DeveloperInstantLevelPassed();
    }
    if (Held("B")) {
        GetLog().Info("Boss mode");
        if (manager != nullptr) {
            manager->DeveloperInstantBossLevel();
        }
    }
    if (Held("D") && manager != nullptr) {
        manager->DeveloperKillBoos();
    }
    if (Held("L")) {
        // Held at the top of an int, the level stays there.
        const int level = GetPrefs().GetInt("level");
        // Adds one for each frame that finds L down, and saves before the reload so the new scene
        // reads the raised level.
        GetPrefs().SetInt("level", level < std::numeric_limits<int>::max() ? level + 1 : level);
        GetEngine().Scenes().LoadScene(kGameScene);
    }
    AdVideoNpcTakeDown* figure = AdVideoNpcTakeDown::Instance.Get();
    if (Held("K") && figure != nullptr) {
        figure->Die();
    }
    if (Held("M") && figure != nullptr) {
        figure->MakeMistake();
    }
    // Runs every frame, so releasing the keys brings the scale back to 1.
    SetTimeScale();
}

void DevTool::SetTimeScale() const {
    float scale = 1.0f;
    if (Held("1")) {
        scale = 0.5f;
        // 2 and 3 count only together with 1. The last check wins: 1, 2 and 3 together give 0.1,
        // while 2 alone leaves 1.
        if (Held("2")) {
            scale = 0.25f;
        }
        if (Held("3")) {
            scale = 0.1f;
        }
    }
    GetTime().SetTimeScale(scale);
}

}  // namespace game
