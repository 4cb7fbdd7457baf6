#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

// A line of text drawn in its object's Widget. SetText writes a "text"
// trace event on every call, changed or not, naming the object: the trace is
// how runs are compared, and a counter that shows "3" twice must show it
// twice there too. The text a data file gives is not traced.
class Text : public Graphic {
public:
    FREEZESHOT_COMPONENT(Text)

    void DescribeFields(FieldVisitor& fields) override;

    const std::string& GetText() const { return text; }
    void SetText(std::string value);
    int FontSize() const { return fontSize; }
    void SetFontSize(int size) { fontSize = size; }

    std::string text;
    int fontSize = 32;
};

}  // namespace platform
