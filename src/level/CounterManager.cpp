#include "level/CounterManager.h"

#include <string>

#include "level/GeneralManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace game {

void CounterManager::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("counterText", counterText);
    fields.Field("countTime", countTime);
    fields.Field("_startCounter", _startCounter);
    fields.Field("_secondCounter", _secondCounter);
    fields.Field("_countTime", _countTime);
    fields.Field("_displayTime", _displayTime);
}

void CounterManager::Start() {
    _displayTime = static_cast<int>(countTime);
    _countTime = countTime;
    UpdateText();
}

void CounterManager::Update() {
    if (_startCounter) {
        Tick();
    }
}

void CounterManager::StartCounting(int countFrom) {
    _countTime = static_cast<float>(countFrom);
    _displayTime = countFrom;
    _startCounter = true;
    if (platform::Text* text = counterText.Get()) {
        text->GetGameObject().SetActive(true);
    }
    UpdateText();
}

void CounterManager::Tick() {
    if (_secondCounter >= 1.0f && _countTime > 0.0f) {
        // Reset, not reduced by one: each number stays up for its second plus
        // the rest of the frame in which that second ran out.
        _secondCounter = 0.0f;
        _displayTime -= 1;
        UpdateText();
    }
    if (_countTime <= 0.0f) {
        if (GeneralManager* manager = GeneralManager::Instance.Get()) {
            manager->GameStart();
        }
        _startCounter = false;
        if (platform::Text* text = counterText.Get()) {
            text->GetGameObject().SetActive(false);
        }
        // Gone at the end of the frame; _startCounter already keeps a second
        // GameStart from happening before then.
        GetScene().Destroy(this);
    }
    const float dt = GetTime().DeltaTime();
    _secondCounter += dt;
    _countTime -= dt;
}

void CounterManager::UpdateText() {
    platform::Text* text = counterText.Get();
    if (text == nullptr) {
        return;
    }
    text->SetText(std::to_string(_displayTime));
    platform::Tween::PunchScale(text->GetTransform(), platform::Vec3(0.8f), 0.5f, 3, 1.0f);
}

}  // namespace game
