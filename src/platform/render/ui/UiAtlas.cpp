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
    const int shelfHeight = (h + kShelfStep - 1) / kShelfStep * kShelfStep;
    for (std::size_t p = 0; p < _pages.size(); ++p) {
        Page& page = _pages[p];
        for (Shelf& shelf : page.shelves) {
            if (shelf.height == shelfHeight && shelf.x + w <= kPageSide) {
                const Slot slot{static_cast<int>(p), shelf.x + kBorder, shelf.y + kBorder};
                shelf.x += w;
                ++page.live;
                return slot;
            }
        }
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
    // driver's memory held.
    const std::vector<std::uint8_t> clear(static_cast<std::size_t>(kPageSide) * kPageSide * 4, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kPageSide, kPageSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 clear.data());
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

void UiAtlas::ResetPage(int page) {
    Page& p = _pages[static_cast<std::size_t>(page)];
    p.live = 0;
    p.nextY = 0;
    p.shelves.clear();
}

}  // namespace platform
