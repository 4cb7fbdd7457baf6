#pragma once

#include "platform/core/FieldVisitor.h"
#include "platform/services/AppPlatformService.h"

namespace platform {

// What the local dependency check reports: "appPlatformSimulation" in the
// settings file, or --set AppPlatformSimulation.dependencyStatus=UnavailableMissing
// to walk the game's failure path.
struct AppPlatformSimulation : FieldOwner {
    DependencyStatus dependencyStatus = DependencyStatus::Available;

    const char* TypeName() const override { return "AppPlatformSimulation"; }
    void DescribeFields(FieldVisitor& fields) override;
};

}  // namespace platform
