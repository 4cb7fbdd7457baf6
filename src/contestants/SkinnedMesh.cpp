#include "contestants/SkinnedMesh.h"

#include "platform/core/Fields.h"

namespace game {

void SkinnedMesh::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("materials", materials);
}

}  // namespace game
