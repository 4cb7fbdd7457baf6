#include "platform/services/AppPlatformSimulation.h"

namespace platform {

void AppPlatformSimulation::DescribeFields(FieldVisitor& fields) {
    fields.Field("dependencyStatus", dependencyStatus, AppPlatformService::StatusNames());
}

}  // namespace platform
