#include "platform/render/components/SkinnedMeshRenderer.h"

#include "platform/core/Fields.h"

namespace platform {

void SkinnedMeshRenderer::DescribeFields(FieldVisitor& fields) {
    Renderer::DescribeFields(fields);
    fields.Field("model", model);
}

}  // namespace platform
