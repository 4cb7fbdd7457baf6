#pragma once

#include "platform/core/Component.h"

namespace game {

// A particle effect as the game logic sees it: something that plays for a
// while where its object stands. The engine layer has no particle system yet,
// so this keeps only the state the rules and tests need (whether and how often
// it played); a renderer can later draw it from the same state.
class ParticleEffect final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(ParticleEffect)

    // Seconds of game time one play lasts.
    float duration = 1.0f;

    void DescribeFields(platform::FieldVisitor& fields) override;

    // Restarts the effect when it is already playing.
    void Play();
    void Stop();
    bool IsPlaying() const;
    // Plays since creation, for tests and dumps.
    int PlayCount() const { return _playCount; }

private:
    double _startedAt = 0.0;
    bool _playing = false;
    int _playCount = 0;
};

}  // namespace game
