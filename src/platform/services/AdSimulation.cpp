#include "platform/services/AdSimulation.h"

namespace platform {

void AdSimulation::DescribeFields(FieldVisitor& fields) {
    fields.Field("initDelaySeconds", initDelaySeconds);
    fields.Field("loadDelaySeconds", loadDelaySeconds);
    fields.Field("failFirstLoads", failFirstLoads);
    fields.Field("failProbability", failProbability);
    fields.Field("showSeconds", showSeconds);
    fields.Field("fillRate", fillRate);
    fields.Field("displayFailProbability", displayFailProbability);
    fields.Field("closeAfterSeconds", closeAfterSeconds);
    fields.Field("rewardedSkipped", rewardedSkipped);
    fields.Field("clickOnShow", clickOnShow);
    fields.Field("rewardLabel", rewardLabel);
    fields.Field("rewardAmount", rewardAmount);
    fields.Field("revenue", revenue);
}

}  // namespace platform
