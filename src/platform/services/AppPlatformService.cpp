#include "platform/services/AppPlatformService.h"

namespace platform {

const EnumNames& AppPlatformService::StatusNames() {
    static const EnumNames names{{"Available", "UnavailableDisabled", "UnavailableInvalid",
                                  "UnavailableMissing", "UnavailablePermission", "UnavailableUpdating",
                                  "UnavailableUpdaterequired", "UnavailableOther"}};
    return names;
}

const char* AppPlatformService::StatusName(DependencyStatus status) {
    const auto& names = StatusNames().names;
    const auto index = static_cast<std::size_t>(status);
    return index < names.size() ? names[index] : "UnavailableOther";
}

}  // namespace platform
