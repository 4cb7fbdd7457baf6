/*
 * Packs images into shared GL textures, row by row. TryPlace reserves a rectangle on an existing
 * page and Upload then copies the image there with its edge texels repeated round it; when no page
 * has room, the caller has to add or reset one and ask again. Each page counts the images placed
 * on it, so Release can empty it after the last one, but room is not won back image by image.
 */
#include "platform/render/ui/UiAtlas.h"

#include <algorithm>
#include <cstring>

#include <epoxy/gl.h>

namespace platform {

namespace {

constexpr int kBorder = 1;
// Shelf heights step by this much, so lines of text of one size share one.
constexpr int kShelfStep = 8;

}  // namespace

UiAtlas::~UiAtlas() {
    for (const Page& page : _pages) {
        glDeleteTextures(1, &page.texture);
    }
}

std::optional<UiAtlas::Slot> UiAtlas::TryPlace(int width, int height) {
    const int w = width + 2 * kBorder;
    const int h = height + 2 * kBorder;
    // Rounded up to a multiple of kShelfStep: an image 20 high needs 22 with its borders and gets
    // a shelf of 24.
    const int shelfHeight = (h + kShelfStep - 1) / kShelfStep * kShelfStep;
    for (std::size_t p = 0; p < _pages.size(); ++p) {
        Page& page = _pages[p];
        // The lowest shelf with room that is at most a quarter taller: lines
        // of text and icons of nearly one size share rows instead of each
        // height opening a row of its own.
        Shelf* best = nullptr;
        for (Shelf& shelf : page.shelves) {
            // In whole numbers this allows up to 1.25 times the need: 32 accepts a shelf of 40
            // (160 <= 160) but not one of 48.
            if (shelf.height >= shelfHeight && shelf.height * 4 <= shelfHeight * 5 &&
                shelf.x + w <= kPageSide && (best == nullptr || shelf.height < best->height)) {
                best = &shelf;
            }
        }
        if (best != nullptr) {
            const Slot slot{static_cast<int>(p), best->x + kBorder, best->y + kBorder};
            best->x += w;
            ++page.live;
            return slot;
        }
        // Only the height is tested for a new shelf. An image that passes Fits is at most 770 wide
        // with its borders, which a page of 1024 holds.
        if (page.nextY + shelfHeight <= kPageSide) {
            page.shelves.push_back(Shelf{page.nextY, shelfHeight, w});
            const Slot slot{static_cast<int>(p), kBorder, page.nextY + kBorder};
            page.nextY += shelfHeight;
            ++page.live;
            return slot;
        }
    }
    return std::nullopt;
}

void UiAtlas::AddPage() {
    Page page;
    glGenTextures(1, &page.texture);
    glBindTexture(GL_TEXTURE_2D, page.texture);
    // Cleared, so unused texels are transparent rather than whatever the
    // driver's memory held; in bands, so no page-sized buffer is ever held.
    constexpr int kBand = 64;
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(kPageSide) * kBand * 4, 0);
    // Pixel store settings belong to the whole context, so tightly packed rows are set here
    // whatever was used before.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSide, kPageSide, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    for (int y = 0; y < kPageSide; y += kBand) {
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, y, kPageSide, std::min(kBand, kPageSide - y), GL_RGBA,
                        GL_UNSIGNED_BYTE, clear.data());
    }
    // The default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    _pages.push_back(std::move(page));
}

void UiAtlas::Upload(const Slot& slot, const RgbaImage& image) {
    const int w = image.width + 2 * kBorder;
    const int h = image.height + 2 * kBorder;
    std::vector<std::uint8_t> padded(static_cast<std::size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        // Clamping repeats the edge texels: an image 3 wide reads columns 0, 0, 1, 2, 2. The image
        // must not be empty, or the clamp range is reversed.
        const int sy = std::clamp(y - kBorder, 0, image.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - kBorder, 0, image.width - 1);
            std::memcpy(&padded[(static_cast<std::size_t>(y) * w + x) * 4],
                        &image.pixels[(static_cast<std::size_t>(sy) * image.width + sx) * 4], 4);
        }
    }
    glBindTexture(GL_TEXTURE_2D, Texture(slot.page));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, slot.x - kBorder, slot.y - kBorder, w, h, GL_RGBA, GL_UNSIGNED_BYTE,
                    padded.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void UiAtlas::Release(int page) {
    Page& p = _pages[static_cast<std::size_t>(page)];
    if (--p.live <= 0) {
        ResetPage(page);
    }
}

// The texels stay in the texture; a later Upload overwrites its whole slot, border included.
void UiAtlas::ResetPage(int page) {
    Page& p = _pages[static_cast<std::size_t>(page)];
    p.live = 0;
    p.nextY = 0;
    p.shelves.clear();
}

}  // namespace platform
