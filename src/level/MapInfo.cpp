#include "level/MapInfo.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"

namespace game {

void MapInfo::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("mainGunFOV", mainGunFOV);
    fields.Field("secondaryGunFOV", secondaryGunFOV);
    fields.Field("finishDestinations", finishDestinations);
    fields.Field("backEscapeDestinations", backEscapeDestinations);
}

platform::Transform* MapInfo::GetRandomFinishDestination() {
    return Pick(finishDestinations);
}

platform::Transform* MapInfo::GetRandomEscapeDestination() {
    return Pick(backEscapeDestinations);
}

platform::Transform* MapInfo::Pick(const std::vector<platform::Ref<platform::GameObject>>& list) {
    if (list.empty()) {
        return &GetTransform();
    }
    // The draw is made over the whole list, as the map describes it; an entry
    // destroyed since falls back to the root rather than to another entry, so
    // a broken entry does not tilt the odds of the others.
    const int index = GetRandom().Range(0, static_cast<int>(list.size()));
    platform::GameObject* picked = list[static_cast<size_t>(index)].Get();
    return picked != nullptr ? &picked->GetTransform() : &GetTransform();
}

}  // namespace game
