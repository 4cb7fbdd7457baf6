#include "platform/ui/Text.h"

#include "platform/core/Fields.h"
#include "platform/trace/Trace.h"

namespace platform {

const EnumNames& Text::AlignmentNames() {
    static const EnumNames names{{"Center", "Left", "Right"}};
    return names;
}

void Text::DescribeFields(FieldVisitor& fields) {
    Graphic::DescribeFields(fields);
    fields.Field("text", text);
    fields.Field("fontSize", fontSize);
    fields.Field("alignment", alignment, AlignmentNames());
}

void Text::SetText(std::string value) {
    text = std::move(value);
    // Timers set their text every frame; skip building the event for nobody.
    if (GetTrace().Enabled()) {
        GetTrace().Emit("text", TraceEvent{{"widget", Name()}, {"text", text}});
    }
}

}  // namespace platform
