#include "platform/render/components/FigurePoses.h"

#include "platform/core/Fields.h"

namespace platform {

const EnumNames& PoseKindNames() {
    static const EnumNames names{{"stand", "handsFolded", "run", "dance", "aim"}};
    return names;
}

void FigurePoses::DescribeFields(FieldVisitor& fields) {
    fields.Field("byState", byState, PoseKindNames());
    fields.Field("runCadence", gait.cadence);
    fields.Field("runLegSwing", gait.legSwing);
    fields.Field("runKneeBend", gait.kneeBend);
    fields.Field("runKneeLift", gait.kneeLift);
    fields.Field("runArmSwing", gait.armSwing);
    fields.Field("runElbowBend", gait.elbowBend);
    fields.Field("runLean", gait.lean);
    fields.Field("runHeadTilt", gait.headTilt);
    fields.Field("runBob", gait.bob);
    fields.Field("runTwist", gait.twist);
    fields.Field("celebrateOn", celebrateOn);
    fields.Field("celebrationPose", celebrationPose, PoseKindNames());
    fields.Field("celebrationSeconds", celebrationSeconds, 0.0f);
}

PoseKind FigurePoses::PoseFor(const std::string& state) const {
    const auto it = byState.find(state);
    return it != byState.end() ? it->second : PoseKind::Standing;
}

}  // namespace platform
