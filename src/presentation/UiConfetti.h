#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Widget;
}

namespace game {

// A confetti burst drawn in the user interface, over the screens: `count`
// small coloured pieces thrown up from the object's rectangle, falling and
// fading over `duration` seconds of game time. Every piece's path follows
// from its index and the play count alone (no engine random draws), so the
// burst looks the same headless or windowed and leaves the game's random
// sequence alone. The pieces are children made on creation and hidden
// between plays. Play restarts a burst under way.
class UiConfetti : public platform::Component {
public:
    FREEZESHOT_COMPONENT(UiConfetti)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Update() override;

    void Play();
    bool IsPlaying() const { return _age >= 0.0f; }
    int PlayCount() const { return _playCount; }

    int count = 40;
    float duration = 1.6f;
    // Canvas pixels per second at launch, and the downward pull.
    float speed = 700.0f;
    float gravity = 900.0f;

private:
    void Place(float age);

    std::vector<platform::Ref<platform::Widget>> _pieces;
    float _age = -1.0f;
    int _playCount = 0;
};

}  // namespace game
