#include "platform/render/components/Light.h"

#include "platform/core/Fields.h"

namespace platform {

void Light::DescribeFields(FieldVisitor& fields) {
    fields.Field("color", color);
    fields.Field("intensity", intensity);
    fields.Field("ambientColor", ambientColor);
    fields.Field("skyColor", skyColor);
}

}  // namespace platform
