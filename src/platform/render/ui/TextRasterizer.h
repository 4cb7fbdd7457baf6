#pragma once

#include <map>
#include <string>

#include "platform/render/ui/RgbaImage.h"
#include "platform/ui/Text.h"

typedef struct _TTF_Font TTF_Font;

namespace platform {

// Lines of text into pixels with SDL_ttf, on the CPU. The image holds the
// glyphs' coverage in red and a soft drop shadow's coverage in green (blue
// and alpha unused), so the renderer colours the text and its shadow from the
// widget's colour without drawing it twice. The glyphs sit Padding() pixels
// in from every side, which leaves room for the shadow.
//
// Fonts are opened per pixel size on first use and kept (a screen uses a
// handful of sizes); a font file that cannot be opened makes Ready() false
// and every Render empty, with the reason in Error().
class TextRasterizer {
public:
    explicit TextRasterizer(std::string fontFile);
    TextRasterizer(const TextRasterizer&) = delete;
    TextRasterizer& operator=(const TextRasterizer&) = delete;
    ~TextRasterizer();

    bool Ready() const { return _error.empty(); }
    const std::string& Error() const { return _error; }

    // `pixelSize` is the font's em size. A line wider than wrapWidth (when
    // positive) breaks between words, and at every newline, into lines placed
    // by alignment; a single word wider than wrapWidth is never cut.
    // Empty text, or text the font cannot draw, gives an empty image.
    RgbaImage Render(const std::string& text, int pixelSize, int wrapWidth, Text::Alignment alignment);
    static int Padding(int pixelSize);

private:
    TTF_Font* FontFor(int pixelSize);

    std::string _fontFile;
    std::string _error;
    bool _started = false;
    std::map<int, TTF_Font*> _fonts;
};

}  // namespace platform
