#include "platform/render/components/MeshRenderer.h"

#include "platform/core/Fields.h"

namespace platform {

void MeshRenderer::DescribeFields(FieldVisitor& fields) {
    Renderer::DescribeFields(fields);
    fields.Field("mesh", mesh);
    fields.Field("model", model);
    fields.Field("size", size);
    fields.Field("offset", offset);
    fields.Field("rotation", rotation);
}

}  // namespace platform
