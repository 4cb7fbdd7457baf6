#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/ui/RgbaImage.h"
#include "platform/render/ui/UiAtlas.h"

namespace platform {

// GL textures of the 2D pass by key (a picture at one size, a line of text
// at one size), each stamped with the last frame that used it so textures no
// screen shows any more are freed. Images up to UiAtlas::kMaxImageSide share
// atlas pages; larger ones get textures of their own. Needs a current
// OpenGL context.
//
// Each picture texture also carries a map of its content in rectangles of
// whole tiles: transparent ones are left out; flat ones, one colour or a
// top-to-bottom blend of two, carry their corner colours; the rest must be
// sampled. The renderer draws the first not at all and the second as plain
// triangles coloured at their corners. On llvmpipe a texture fetch costs
// several times a plain fill and every triangle costs about what sampling a
// few hundred pixels does, so only rectangles that merge into long strips
// are worth drawing plain; a lone blended tile stays with the sampled ones.
class UiTextureCache {
public:
    enum class Content {
        Picture,  // straight RGBA, premultiplied on upload
        Text,     // red glyphs, green shadow; empty where both are zero
    };
    struct Tile {
        int x0 = 0;  // texels, rows from the top; x1, y1 past the end
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        bool smooth = false;  // drawn plain, coloured at its corners
        // Premultiplied, when smooth: top-left, top-right, bottom-left,
        // bottom-right.
        Vec4 corners[4] = {};
    };
    struct Entry {
        unsigned texture = 0;
        int width = 0;
        int height = 0;
        // Where the image lies in its texture (an atlas page, or all of a
        // texture of its own): texture uv = uvOffset + local uv * uvScale.
        Vec2 uvOffset{0.0f};
        Vec2 uvScale{1.0f};
        int page = -1;  // the atlas page, or -1
        std::uint64_t lastUsed = 0;
        std::vector<Tile> tiles;
        // Premultiplied colours on a grid of corners every kMeshStep texels
        // ((meshColumns + 1) x (meshRows + 1), rows from the top), kept for
        // soft pictures drawn as coloured triangles instead of sampled.
        int meshColumns = 0;
        int meshRows = 0;
        std::vector<Vec4> meshColors;
    };
    static constexpr int kTileSide = 8;
    static constexpr int kMeshStep = 16;
    // Room for every screen of the game at once, so pages are not emptied and
    // refilled frame after frame.
    static constexpr int kMaxPages = 8;

    UiTextureCache() = default;
    UiTextureCache(const UiTextureCache&) = delete;
    UiTextureCache& operator=(const UiTextureCache&) = delete;
    ~UiTextureCache();

    // Null when absent; marks the entry used in `frame`.
    const Entry* Find(const std::string& key, std::uint64_t frame);
    // Uploads the image and keeps it under the key, with its tile map (for
    // pictures) and, when asked, its colour grid.
    const Entry& Insert(const std::string& key, const RgbaImage& image, Content content, bool mesh,
                        std::uint64_t frame);
    // Frees every texture unused for more than maxAge frames.
    void Evict(std::uint64_t frame, std::uint64_t maxAge);
    void Clear();
    std::size_t Size() const { return _entries.size(); }

    // The tile map of premultiplied pixels.
    static std::vector<Tile> MapTiles(const RgbaImage& image);

private:
    // A place for a width x height image, emptying the least recently used
    // page (and dropping its entries) when every page is full.
    UiAtlas::Slot Place(int width, int height);

    std::map<std::string, Entry> _entries;
    UiAtlas _atlas;
};

}  // namespace platform
