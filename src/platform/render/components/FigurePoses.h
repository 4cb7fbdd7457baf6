#pragma once

#include <map>
#include <string>

#include "platform/core/Component.h"

namespace platform {

// The pose recipes the renderer offers (FigurePose draws them), as data names
// them: "stand" (at ease, breathing), "handsFolded" (standing with the hands
// folded in front), "run" (with the figure's stride), "dance" (arms up,
// bouncing) and "aim" (both arms held out in front, sighting along them).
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
    float cadence = 0.0f;    // strides per second of state time
    float legSwing = 0.0f;   // each way from hanging straight
    float kneeBend = 0.0f;   // all through the stride
    float kneeLift = 0.0f;   // more, as the leg comes through from behind
    float armSwing = 0.0f;   // each way, against the leg on its side
    float elbowBend = 0.0f;  // all through the stride
    float lean = 0.0f;       // the upper body forward
    float headTilt = 0.0f;   // the head back up against the lean
    float bob = 0.0f;        // units the body rises and falls
    float twist = 0.0f;      // the upper body each way, with the arms
};

// How a figure looks in each state of the animator on the same object, for
// the renderer only: `byState` names a pose for a state ({"Walk": "run"}),
// and a state it does not name stands. A figure that runs gives its stride in
// the run* fields. `celebrateOn` names a trigger of that animator: each time
// it is set, the figure takes `celebrationPose` for `celebrationSeconds` of
// game time, whatever its state ("" for a figure that never celebrates). The
// renderer only looks at the trigger; it never takes it.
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
