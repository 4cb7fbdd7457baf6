#pragma once

#include <optional>
#include <vector>

#include "platform/render/ui/RgbaImage.h"

namespace platform {

// Big shared textures that small pictures and lines of text are packed
// into, so a screen of widgets draws with a handful of texture binds: on
// llvmpipe every draw call with a texture of its own costs about what
// sampling ten thousand pixels does. Images go onto shelves with a one-texel
// border repeating their edges, so filtered sampling at an edge reads what a
// texture of its own would. A page whose images are all released is
// emptied for reuse; the cache decides which page to empty when all are
// full. Needs a current OpenGL context.
class UiAtlas {
public:
    // A page is a texture the driver keeps whole (4 MB here). Every shelf
    // takes a full row, so smaller pages waste less on short shelves: the
    // game's screens fill four of these where they took two or three pages
    // twice as wide.
    static constexpr int kPageSide = 1024;
    // Larger images get textures of their own.
    static constexpr int kMaxImageSide = 768;

    struct Slot {
        int page = 0;
        int x = 0;  // the image's top-left texel, inside its border
        int y = 0;
    };

    UiAtlas() = default;
    UiAtlas(const UiAtlas&) = delete;
    UiAtlas& operator=(const UiAtlas&) = delete;
    ~UiAtlas();

    static bool Fits(int width, int height) { return width <= kMaxImageSide && height <= kMaxImageSide; }
    // A place on an existing page, or none when every page is full.
    std::optional<Slot> TryPlace(int width, int height);
    void AddPage();
    // Copies premultiplied pixels into the slot, border included.
    void Upload(const Slot& slot, const RgbaImage& image);
    // One image on the page is gone; the page empties when none are left.
    void Release(int page);
    // Forgets every image on the page (their owners must drop them).
    void ResetPage(int page);

    int PageCount() const { return static_cast<int>(_pages.size()); }
    unsigned Texture(int page) const { return _pages[static_cast<std::size_t>(page)].texture; }

private:
    struct Shelf {
        int y;
        int height;
        int x;
    };
    struct Page {
        unsigned texture = 0;
        int nextY = 0;
        int live = 0;
        std::vector<Shelf> shelves;
    };
    std::vector<Page> _pages;
};

}  // namespace platform
