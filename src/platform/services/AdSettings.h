#pragma once

#include <string>

#include "platform/core/FieldVisitor.h"

namespace platform {

// The app's public mediation identifiers, from "ads" in the settings file
// (--set AdSettings.field=value too). They are not secrets, but they belong
// to a release, so they live in data and never in code; the SDK key is still
// only ever logged masked.
struct AdSettings : FieldOwner {
    std::string sdkKey;  // 86 letters and digits
    std::string userId;
    std::string interstitialUnitId;  // 16 hex digits
    std::string rewardedUnitId;      // 16 hex digits

    const char* TypeName() const override { return "AdSettings"; }
    void DescribeFields(FieldVisitor& fields) override;

    // Throws DataError (naming `file` and the field under /ads) for a value
    // of the wrong shape, which would otherwise fail only on a device.
    void Validate(const std::string& file) const;

    // The first four characters and an ellipsis: enough to tell keys apart.
    static std::string Mask(const std::string& key);
};

}  // namespace platform
