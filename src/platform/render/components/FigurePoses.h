#pragma once

#include <map>
#include <string>

#include "platform/core/Component.h"

namespace platform {

// The pose recipes the renderer offers (FigurePose draws them), as data names
// them: "stand" (at ease, breathing), "handsFolded" (standing with the hands
// folded in front), "run" (with the figure's stride), "dance" (arms up,
// bouncing) and "aim" (a gun held out in both hands).
enum class PoseKind {
    Standing,
    HandsFolded,
    Running,
    Dancing,
    Aiming,
};

const EnumNames& PoseKindNames();

// A stride: how fast and how far the limbs swing. Angles in degrees.
struct Gait {
    float cadence = 0.0f;   // strides per second of state time
    float legSwing = 0.0f;  // either way of hanging straight
    float kneeBend = 0.0f;  // always
    float kneeLift = 0.0f;  // more, as the leg comes through from behind
    float armSwing = 0.0f;  // either way
    float elbowBend = 0.0f;
    float lean = 0.0f;      // of the upper body, forward
    float headTilt = 0.0f;  // back up against the lean
    float bob = 0.0f;       // units the body rises and falls
    float twist = 0.0f;     // of the upper body, either way, with the arms
};

// How a figure looks in each state of the animator on the same object, for
// the renderer only: `byState` names a pose for a state ({"Walk": "run"}),
// and a state it does not name stands. A figure that runs gives its stride in
// the run* fields. `celebrateOn` names a trigger of the animator that, while
// set, starts `celebrationPose` for `celebrationSeconds` of game time over
// whatever the state would show ("" for a figure that never celebrates).
class FigurePoses final : public Component {
public:
    FREEZESHOT_COMPONENT(FigurePoses)

    void DescribeFields(FieldVisitor& fields) override;

    PoseKind PoseFor(const std::string& state) const;

    std::map<std::string, PoseKind> byState;
    Gait gait;
    std::string celebrateOn;
    PoseKind celebrationPose = PoseKind::Dancing;
    float celebrationSeconds = 0.0f;
};

}  // namespace platform
