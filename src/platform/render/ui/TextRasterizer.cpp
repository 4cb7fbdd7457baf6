/*
 * Draws a string with SDL_ttf and packs two masks into one image: glyph coverage in red and a
 * lowered, softened copy in green. Render takes a font from a cache keyed by pixel size, decides
 * whether the text must wrap, and copies the glyphs' alpha into padded float buffers; Dilate and
 * BoxBlur then shape the green mask. Padding and the shadow steps use the same three size helpers,
 * so the margin follows the shadow's reach. The constructor starts SDL_ttf and tries the font
 * once; a failure is kept as a message, and every later render is then empty.
 */
#include "platform/render/ui/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <SDL.h>
#include <SDL_ttf.h>

namespace platform {

namespace {

// Past this many open sizes (a window dragged through many sizes) the fonts
// are closed and opened again as needed.
constexpr std::size_t kMaxFonts = 24;
// Larger requests are drawn at this size, not refused.
constexpr int kMaxPixelSize = 512;

// Shadow distances grow with the font but stay at least one pixel: size 32 gives round(1.92) = 2,
// while size 4 gives round(0.24) = 0, raised to 1.
int ShadowDrop(int pixelSize) {
    return std::max(1, static_cast<int>(std::lround(pixelSize * 0.06)));
}
int ShadowSpread(int pixelSize) {
    return std::max(1, static_cast<int>(std::lround(pixelSize * 0.05)));
}
int ShadowBlur(int pixelSize) {
    return std::max(1, static_cast<int>(std::lround(pixelSize * 0.05)));
}

// One pass of a running-sum box filter along rows (step 1) or columns.
void BoxBlur(std::vector<float>& values, int width, int height, int radius, bool alongRows) {
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    std::vector<float> line(static_cast<std::size_t>(length));
    const float norm = 1.0f / static_cast<float>(2 * radius + 1);
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return alongRows ? values[static_cast<std::size_t>(l) * width + i]
                             : values[static_cast<std::size_t>(i) * width + l];
        };
        // Copied first, because at(i) overwrites values that the sliding window must still
        // subtract.
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = at(i);
        }
        // Pixels outside the line count as zero while the divisor stays 2 * radius + 1, so values
        // fade towards the image's edge.
        float sum = 0.0f;
        for (int i = -radius; i <= radius; ++i) {
            sum += (i >= 0 && i < length) ? line[static_cast<std::size_t>(i)] : 0.0f;
        }
        for (int i = 0; i < length; ++i) {
            at(i) = sum * norm;
            const int out = i - radius;
            const int in = i + radius + 1;
            sum -= (out >= 0) ? line[static_cast<std::size_t>(out)] : 0.0f;
            sum += (in < length) ? line[static_cast<std::size_t>(in)] : 0.0f;
        }
    }
}

// Replaces each value with the largest within radius along one direction: 0 0 1 0 0 with radius 1
// becomes 0 1 1 1 0. A pass along rows and then one along columns grows shapes by a square.
void Dilate(std::vector<float>& values, int width, int height, int radius, bool alongRows) {
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    std::vector<float> line(static_cast<std::size_t>(length));
    for (int l = 0; l < lines; ++l) {
        auto at = [&](int i) -> float& {
            return alongRows ? values[static_cast<std::size_t>(l) * width + i]
                             : values[static_cast<std::size_t>(i) * width + l];
        };
        for (int i = 0; i < length; ++i) {
            line[static_cast<std::size_t>(i)] = at(i);
        }
        for (int i = 0; i < length; ++i) {
            float best = 0.0f;
            for (int j = std::max(0, i - radius); j <= std::min(length - 1, i + radius); ++j) {
                best = std::max(best, line[static_cast<std::size_t>(j)]);
            }
            at(i) = best;
        }
    }
}

}  // namespace

TextRasterizer::TextRasterizer(std::string fontFile) : _fontFile(std::move(fontFile)) {
    // TTF_Init counts its callers, so each rasterizer holds one reference.
    if (TTF_Init() != 0) {
        _error = std::string("SDL_ttf does not start: ") + TTF_GetError();
        return;
    }
    // Set before the font is tried, so the destructor gives back the TTF_Init reference even when
    // the font cannot be opened.
    _started = true;
    if (FontFor(16) == nullptr) {
        _error = "cannot open the font " + _fontFile + ": " + TTF_GetError();
    }
}

// Fonts are closed before TTF_Quit, while the library is still running.
TextRasterizer::~TextRasterizer() {
    for (auto& [size, font] : _fonts) {
        TTF_CloseFont(font);
    }
    if (_started) {
        TTF_Quit();
    }
}

// Room for the farthest shadow pixel below the glyphs: the drop, the growth, one blur radius for
// each of the two blur passes in Render, and a spare pixel. Size 32 gives 2 + 2 + 2 * 2 + 1 = 9.
int TextRasterizer::Padding(int pixelSize) {
    return ShadowDrop(pixelSize) + ShadowSpread(pixelSize) + 2 * ShadowBlur(pixelSize) + 1;
}

// The cache owns the font. The pointer holds only until a later call finds the cache full and
// closes everything, so it must not be kept. A failed open is not stored and is tried again next
// time.
TTF_Font* TextRasterizer::FontFor(int pixelSize) {
    if (auto it = _fonts.find(pixelSize); it != _fonts.end()) {
        return it->second;
    }
    if (_fonts.size() >= kMaxFonts) {
        for (auto& [size, font] : _fonts) {
            TTF_CloseFont(font);
        }
        _fonts.clear();
    }
    TTF_Font* font = TTF_OpenFont(_fontFile.c_str(), pixelSize);
    if (font != nullptr) {
        TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
        _fonts.emplace(pixelSize, font);
    }
    return font;
}

RgbaImage TextRasterizer::Render(const std::string& text, int pixelSize, int wrapWidth,
                                 Text::Alignment alignment) {
    if (!Ready() || text.empty() || pixelSize <= 0) {
        return {};
    }
    // Lowered before the font, padding and shadow sizes are taken, so all of them agree.
    pixelSize = std::min(pixelSize, kMaxPixelSize);
    TTF_Font* font = FontFor(pixelSize);
    if (font == nullptr) {
        return {};
    }
    const SDL_Color white{255, 255, 255, 255};
    int lineWidth = 0;
    int lineHeight = 0;
    TTF_SizeUTF8(font, text.c_str(), &lineWidth, &lineHeight);
    SDL_Surface* glyphs = nullptr;
    // Lines break between words only: a word wider than the widget stays
    // whole and overflows it rather than being cut in two.
    bool wraps = text.find('\n') != std::string::npos;
    if (wrapWidth > 0 && lineWidth > wrapWidth && text.find(' ') != std::string::npos) {
        wraps = true;
        // Widens the wrap width to the widest word: a width of 50 with words of 40, 62 and 45
        // pixels becomes 62. After the last word, end is the text's size and start passes it,
        // which ends the loop.
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
            int wordWidth = 0;
            TTF_SizeUTF8(font, text.substr(start, end - start).c_str(), &wordWidth, nullptr);
            wrapWidth = std::max(wrapWidth, wordWidth);
            start = end + 1;
        }
    }
    if (wraps) {
        const int align = alignment == Text::Alignment::Left    ? TTF_WRAPPED_ALIGN_LEFT
                          : alignment == Text::Alignment::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                : TTF_WRAPPED_ALIGN_CENTER;
        // The cached font keeps its last alignment, so it is set before each wrapped render.
        TTF_SetFontWrappedAlign(font, align);
        // Zero makes SDL_ttf break only at newlines. A negative width is raised to zero, since the
        // unsigned cast would make it huge.
        glyphs = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white,
                                                static_cast<Uint32>(std::max(wrapWidth, 0)));
    } else {
        glyphs = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
    if (glyphs == nullptr) {
        return {};
    }
    // On little-endian machines this format lies in memory as r, g, b, a, so the coverage read
    // below is the byte at offset 3.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(glyphs);
    if (converted == nullptr) {
        return {};
    }

    const int pad = Padding(pixelSize);
    const int w = converted->w + 2 * pad;
    const int h = converted->h + 2 * pad;
    std::vector<float> coverage(static_cast<std::size_t>(w) * h, 0.0f);
    std::vector<float> shadow(coverage.size(), 0.0f);
    const int drop = ShadowDrop(pixelSize);
    SDL_LockSurface(converted);
    for (int y = 0; y < converted->h; ++y) {
        // Rows are stepped by pitch, since SDL may pad them beyond width * 4 bytes.
        const auto* row = static_cast<const std::uint8_t*>(converted->pixels) + y * converted->pitch;
        for (int x = 0; x < converted->w; ++x) {
            const float a = static_cast<float>(row[x * 4 + 3]) / 255.0f;
            coverage[static_cast<std::size_t>(y + pad) * w + (x + pad)] = a;
            // pad is larger than drop, so the lowered copy stays inside the buffer.
            shadow[static_cast<std::size_t>(y + pad + drop) * w + (x + pad)] = a;
        }
    }
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);

    const int spread = ShadowSpread(pixelSize);
    const int blur = ShadowBlur(pixelSize);
    Dilate(shadow, w, h, spread, true);
    Dilate(shadow, w, h, spread, false);
    // The second pass turns the box's flat average into a tent-shaped falloff, and the two
    // together reach 2 * blur pixels.
    for (int pass = 0; pass < 2; ++pass) {
        BoxBlur(shadow, w, h, blur, true);
        BoxBlur(shadow, w, h, blur, false);
    }

    RgbaImage image;
    image.width = w;
    image.height = h;
    image.pixels.assign(coverage.size() * 4, 0);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        image.pixels[i * 4 + 0] = static_cast<std::uint8_t>(std::lround(coverage[i] * 255.0f));
        // Rounding in BoxBlur's running sum can drift slightly outside 0 to 1, hence the clamp
        // before the byte cast.
        image.pixels[i * 4 + 1] =
            static_cast<std::uint8_t>(std::lround(std::clamp(shadow[i], 0.0f, 1.0f) * 255.0f));
        image.pixels[i * 4 + 3] = 255;
    }
    return image;
}

}  // namespace platform
