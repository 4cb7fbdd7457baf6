#include "platform/services/AdSettings.h"

#include <algorithm>
#include <cctype>

#include "platform/core/JsonFields.h"

namespace platform {

namespace {

bool AllOf(const std::string& text, int (*accept)(int)) {
    return std::all_of(text.begin(), text.end(),
                       [accept](char c) { return accept(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

void AdSettings::DescribeFields(FieldVisitor& fields) {
    fields.Field("sdkKey", sdkKey);
    fields.Field("userId", userId);
    fields.Field("interstitialUnitId", interstitialUnitId);
    fields.Field("rewardedUnitId", rewardedUnitId);
}

void AdSettings::Validate(const std::string& file) const {
    if (sdkKey.size() != 86 || !AllOf(sdkKey, std::isalnum)) {
        throw DataError(file, "/ads/sdkKey",
                        "expected 86 letters and digits, got " + std::to_string(sdkKey.size()) +
                            " characters starting " + Mask(sdkKey));
    }
    if (userId.empty()) {
        throw DataError(file, "/ads/userId", "expected a user id, got an empty string");
    }
    for (const auto& [name, id] :
         {std::pair<const char*, const std::string&>{"interstitialUnitId", interstitialUnitId},
          {"rewardedUnitId", rewardedUnitId}}) {
        if (id.size() != 16 || !AllOf(id, std::isxdigit)) {
            throw DataError(file, std::string("/ads/") + name, "expected 16 hex digits, got '" + id + "'");
        }
    }
}

std::string AdSettings::Mask(const std::string& key) {
    return key.substr(0, std::min<std::size_t>(4, key.size())) + "\u2026";
}

}  // namespace platform
