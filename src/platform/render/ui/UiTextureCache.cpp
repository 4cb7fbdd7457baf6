#include "platform/render/ui/UiTextureCache.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>

#include <epoxy/gl.h>

namespace platform {

namespace {

// How far (in 8-bit steps) a blended texel may stray from the real one for
// its tile to count as smooth: below what the eye sees, above rounding.
constexpr float kSmoothTolerance = 2.5f / 255.0f;

std::uint32_t PixelAt(const RgbaImage& image, int x, int y) {
    std::uint32_t value = 0;
    std::memcpy(&value, &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4], 4);
    return value;
}

Vec4 Unpack(std::uint32_t value) {
    std::uint8_t bytes[4];
    std::memcpy(bytes, &value, 4);
    return Vec4(bytes[0], bytes[1], bytes[2], bytes[3]) / 255.0f;
}

Vec4 ColorAt(const RgbaImage& image, int x, int y) {
    return Unpack(PixelAt(image, x, y));
}

using Tile = UiTextureCache::Tile;

bool SameCorners(const Tile& a, const Tile& b) {
    for (int i = 0; i < 4; ++i) {
        if (a.corners[i] != b.corners[i]) {
            return false;
        }
    }
    return true;
}

// Whether every row of [x0, x1) x [y0, y1) is one colour and the rows blend
// evenly from the top one to the bottom one; those two colours when so.
bool Flat(const RgbaImage& image, int x0, int y0, int x1, int y1, Tile& tile) {
    const Vec4 top = ColorAt(image, x0, y0);
    const Vec4 bottom = ColorAt(image, x0, y1 - 1);
    const float h = static_cast<float>(std::max(1, y1 - y0 - 1));
    for (int y = y0; y < y1; ++y) {
        const Vec4 blended = glm::mix(top, bottom, static_cast<float>(y - y0) / h);
        for (int x = x0; x < x1; ++x) {
            const Vec4 off = glm::abs(blended - ColorAt(image, x, y));
            if (std::max(std::max(off.r, off.g), std::max(off.b, off.a)) > kSmoothTolerance) {
                return false;
            }
        }
    }
    tile.corners[0] = tile.corners[1] = top;
    tile.corners[2] = tile.corners[3] = bottom;
    return true;
}

}  // namespace

std::vector<UiTextureCache::Tile> UiTextureCache::MapTiles(const RgbaImage& image) {
    std::vector<Tile> tiles;
    const int columns = (image.width + kTileSide - 1) / kTileSide;
    const int rows = (image.height + kTileSide - 1) / kTileSide;
    // Rectangles still growing downward: those that ended on the last row.
    std::vector<std::size_t> open;
    for (int r = 0; r < rows; ++r) {
        const int y0 = r * kTileSide;
        const int y1 = std::min(y0 + kTileSide, image.height);
        // Tiles of this row merged left to right: runs of sampled tiles, and
        // runs of flat tiles with the same colours.
        std::vector<Tile> spans;
        for (int c = 0; c < columns; ++c) {
            const int x0 = c * kTileSide;
            const int x1 = std::min(x0 + kTileSide, image.width);
            bool empty = true;
            for (int y = y0; y < y1 && empty; ++y) {
                for (int x = x0; x < x1 && empty; ++x) {
                    empty = image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] == 0;
                }
            }
            if (empty) {
                spans.push_back(Tile{x0, y0, x0, y1});  // a zero-width gap keeps spans apart
                continue;
            }
            Tile tile{x0, y0, x1, y1};
            tile.smooth = Flat(image, x0, y0, x1, y1, tile);
            Tile* last = spans.empty() ? nullptr : &spans.back();
            if (last != nullptr && last->x1 == x0 && last->smooth == tile.smooth &&
                (!tile.smooth || SameCorners(*last, tile))) {
                last->x1 = x1;
            } else {
                spans.push_back(tile);
            }
        }
        // A flat tile alone is cheaper sampled with its neighbours than as
        // two triangles of its own.
        std::vector<Tile> merged;
        for (Tile span : spans) {
            if (span.smooth && span.x1 - span.x0 <= kTileSide) {
                span.smooth = false;
            }
            if (!merged.empty() && merged.back().x1 == span.x0 && !merged.back().smooth && !span.smooth &&
                span.x1 > span.x0) {
                merged.back().x1 = span.x1;
            } else {
                merged.push_back(span);
            }
        }
        std::vector<std::size_t> stillOpen;
        for (const Tile& span : merged) {
            if (span.x1 == span.x0) {
                continue;
            }
            // Sampled rectangles and single-colour ones grow downward; a
            // blend's colours differ from row to row.
            const bool growing = !span.smooth || span.corners[0] == span.corners[2];
            bool grown = false;
            for (std::size_t index : open) {
                Tile& tile = tiles[index];
                if (growing && tile.x0 == span.x0 && tile.x1 == span.x1 && tile.y1 == y0 &&
                    tile.smooth == span.smooth && (!span.smooth || SameCorners(tile, span))) {
                    tile.y1 = y1;
                    stillOpen.push_back(index);
                    grown = true;
                    break;
                }
            }
            if (!grown) {
                tiles.push_back(span);
                if (growing) {
                    stillOpen.push_back(tiles.size() - 1);
                }
            }
        }
        open = std::move(stillOpen);
    }
    return tiles;
}

UiTextureCache::~UiTextureCache() {
    Clear();
}

const UiTextureCache::Entry* UiTextureCache::Find(const std::string& key, std::uint64_t frame) {
    auto it = _entries.find(key);
    if (it == _entries.end()) {
        return nullptr;
    }
    it->second.lastUsed = frame;
    return &it->second;
}

UiAtlas::Slot UiTextureCache::Place(int width, int height) {
    if (auto slot = _atlas.TryPlace(width, height)) {
        return *slot;
    }
    if (_atlas.PageCount() < kMaxPages) {
        _atlas.AddPage();
        return *_atlas.TryPlace(width, height);
    }
    std::vector<std::uint64_t> lastUse(static_cast<std::size_t>(_atlas.PageCount()), 0);
    for (const auto& [key, entry] : _entries) {
        if (entry.page >= 0) {
            lastUse[static_cast<std::size_t>(entry.page)] =
                std::max(lastUse[static_cast<std::size_t>(entry.page)], entry.lastUsed);
        }
    }
    const int oldest = static_cast<int>(std::min_element(lastUse.begin(), lastUse.end()) - lastUse.begin());
    for (auto it = _entries.begin(); it != _entries.end();) {
        it = it->second.page == oldest ? _entries.erase(it) : std::next(it);
    }
    _atlas.ResetPage(oldest);
    return *_atlas.TryPlace(width, height);
}

const UiTextureCache::Entry& UiTextureCache::Insert(const std::string& key, const RgbaImage& image,
                                                    Content content, bool mesh, std::uint64_t frame) {
    const RgbaImage* upload = &image;
    RgbaImage premultiplied;
    if (content == Content::Picture) {
        // Linear filtering of straight alpha drags the colour of transparent
        // pixels into the edges; premultiplied pixels blend cleanly.
        premultiplied = image;
        for (std::size_t i = 0; i + 3 < premultiplied.pixels.size(); i += 4) {
            const unsigned a = premultiplied.pixels[i + 3];
            for (std::size_t c = 0; c < 3; ++c) {
                premultiplied.pixels[i + c] =
                    static_cast<std::uint8_t>((premultiplied.pixels[i + c] * a + 127) / 255);
            }
        }
        upload = &premultiplied;
    }

    // Placing may empty an atlas page and drop entries: place first.
    std::optional<UiAtlas::Slot> slot;
    if (UiAtlas::Fits(image.width, image.height)) {
        slot = Place(image.width, image.height);
    }
    Entry& entry = _entries[key];
    entry.width = image.width;
    entry.height = image.height;
    entry.lastUsed = frame;
    if (slot) {
        _atlas.Upload(*slot, *upload);
        entry.page = slot->page;
        entry.texture = _atlas.Texture(slot->page);
        const float side = static_cast<float>(UiAtlas::kPageSide);
        entry.uvOffset = Vec2(static_cast<float>(slot->x), static_cast<float>(slot->y)) / side;
        entry.uvScale = Vec2(static_cast<float>(image.width), static_cast<float>(image.height)) / side;
    } else {
        entry.page = -1;
        entry.uvOffset = Vec2(0.0f);
        entry.uvScale = Vec2(1.0f);
        glGenTextures(1, &entry.texture);
        glBindTexture(GL_TEXTURE_2D, entry.texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     upload->pixels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Text is drawn whole: its gaps are small and its colour is the widget's.
    entry.tiles.clear();
    if (content == Content::Picture) {
        entry.tiles = MapTiles(*upload);
    }
    entry.meshColumns = 0;
    entry.meshRows = 0;
    entry.meshColors.clear();
    if (mesh && content == Content::Picture) {
        entry.meshColumns = (image.width + kMeshStep - 1) / kMeshStep;
        entry.meshRows = (image.height + kMeshStep - 1) / kMeshStep;
        for (int r = 0; r <= entry.meshRows; ++r) {
            for (int c = 0; c <= entry.meshColumns; ++c) {
                const int x = std::min(c * kMeshStep, image.width - 1);
                const int y = std::min(r * kMeshStep, image.height - 1);
                entry.meshColors.push_back(ColorAt(*upload, x, y));
            }
        }
    }
    return entry;
}

void UiTextureCache::Evict(std::uint64_t frame, std::uint64_t maxAge) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (frame > it->second.lastUsed + maxAge) {
            if (it->second.page >= 0) {
                _atlas.Release(it->second.page);
            } else {
                glDeleteTextures(1, &it->second.texture);
            }
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
}

void UiTextureCache::Clear() {
    for (auto& [key, entry] : _entries) {
        if (entry.page < 0) {
            glDeleteTextures(1, &entry.texture);
        }
    }
    _entries.clear();
    for (int page = 0; page < _atlas.PageCount(); ++page) {
        _atlas.ResetPage(page);
    }
}

}  // namespace platform
