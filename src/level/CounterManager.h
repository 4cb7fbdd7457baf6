#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Text;
}

namespace game {

// The start countdown: shows a number that counts down once per second and,
// when the time is up, calls GeneralManager::Instance->GameStart() exactly
// once, hides its number and removes itself (one countdown per loaded level).
class CounterManager : public platform::Component {
public:
    FREEZESHOT_COMPONENT(CounterManager)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;
    void Update() override;

    void StartCounting(int countFrom);

    bool Counting() const { return _startCounter; }
    int DisplayTime() const { return _displayTime; }

    // Set in the scene.
    platform::Ref<platform::Text> counterText;
    float countTime = 0.0f;

private:
    void Tick();
    void UpdateText();

    bool _startCounter = false;
    float _secondCounter = 0.0f;
    float _countTime = 0.0f;
    int _displayTime = 0;
};

}  // namespace game
