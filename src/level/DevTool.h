#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class Scope;

// The developer's key commands for the game scene, on a machine with a
// keyboard. Every frame it polls its keys in a fixed order and repeats the
// action of each key held down: Space reloads the game scene, S starts the
// level at once, F passes it, B brings the boss, D brings the boss down, L
// raises the saved level and reloads, K knocks the stand-alone figure down,
// M counts it as a failed contestant, and 1 (with 2, with 3) slows time.
// The run adds it to the game scene only when started with --dev.
class DevTool final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(DevTool)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Update() override;

    // Set or read by nothing; kept for the scene's sake.
    platform::Ref<Scope> _scope;

private:
    bool Held(const char* key) const;
    void SetTimeScale() const;
};

}  // namespace game
