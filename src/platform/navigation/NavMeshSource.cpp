#include "platform/navigation/NavMeshSource.h"

#include "platform/core/Fields.h"
#include "platform/core/Transform.h"

namespace platform {

void NavMeshSource::DescribeFields(FieldVisitor& fields) {
    static const EnumNames kKinds{{"walkable", "obstacle"}};
    fields.Field("kind", kind, kKinds);
    fields.Field("center", center);
    fields.Field("size", size);
}

NavMeshBox NavMeshSource::WorldBox() const {
    return NavMeshBox{GetTransform().LocalToWorld(), center, size, kind == Kind::Obstacle};
}

}  // namespace platform
