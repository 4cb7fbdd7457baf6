#pragma once

#include <string>

#include "platform/core/FieldVisitor.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A line of text drawn in its object's Widget. SetText writes a "text"
// trace event on every call, changed or not, naming the object: the trace is
// how runs are compared, and a counter that shows "3" twice must show it
// twice there too. The text a data file gives is not traced.
//
// The text is centred vertically in the widget and placed across it by
// alignment; a line wider than the widget wraps between words (a single
// word wider than it is never cut).
class Text : public Graphic {
public:
    FREEZESHOT_COMPONENT(Text)

    enum class Alignment { Center, Left, Right };
    static const EnumNames& AlignmentNames();

    void DescribeFields(FieldVisitor& fields) override;

    const std::string& GetText() const { return text; }
    void SetText(std::string value);
    int FontSize() const { return fontSize; }
    void SetFontSize(int size) { fontSize = size; }
    Alignment GetAlignment() const { return alignment; }
    void SetAlignment(Alignment value) { alignment = value; }

    std::string text;
    int fontSize = 32;
    Alignment alignment = Alignment::Center;
};

}  // namespace platform
