#include "platform/render/components/Renderer.h"

#include "platform/core/Fields.h"

namespace platform {

void Renderer::DescribeFields(FieldVisitor& fields) {
    fields.Field("materials", materials);
    fields.Field("castShadow", castShadow);
}

}  // namespace platform
