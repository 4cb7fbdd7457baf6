#include <gtest/gtest.h>

#include <vector>

#include "platform/render/ui/RgbaImage.h"
#include "platform/render/ui/UiTextureCache.h"

using namespace platform;

namespace {

using Tile = UiTextureCache::Tile;
constexpr int kSide = UiTextureCache::kTileSide;

void Fill(RgbaImage& image, int x0, int y0, int x1, int y1, auto color) {
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Vec4 c = color(x, y);
            for (int i = 0; i < 4; ++i) {
                image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + i] =
                    static_cast<std::uint8_t>(c[i] * 255.0f + 0.5f);
            }
        }
    }
}

// Which tile covers a texel, or null.
const Tile* At(const std::vector<Tile>& tiles, int x, int y) {
    const Tile* found = nullptr;
    for (const Tile& tile : tiles) {
        if (x >= tile.x0 && x < tile.x1 && y >= tile.y0 && y < tile.y1) {
            EXPECT_EQ(found, nullptr) << "tiles overlap at " << x << ", " << y;
            found = &tile;
        }
    }
    return found;
}

// A picture laid out in tile-sized bands: a transparent left half; on the
// right a flat red band, a top-to-bottom blend, then noise.
TEST(TileMap, LeavesOutTheClearDrawsFlatBandsPlainAndSamplesTheRest) {
    RgbaImage image;
    image.width = 8 * kSide;
    image.height = 3 * kSide;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    const int half = 4 * kSide;
    Fill(image, half, 0, image.width, kSide, [](int, int) { return Vec4(1, 0, 0, 1); });
    Fill(image, half, kSide, image.width, 2 * kSide, [](int, int y) {
        const float t = static_cast<float>(y - kSide) / static_cast<float>(kSide - 1);
        return Vec4(0, t, 1 - t, 1);
    });
    Fill(image, half, 2 * kSide, image.width, 3 * kSide,
         [](int x, int y) { return Vec4(static_cast<float>((x * 7 + y * 13) % 5) / 4.0f, 0, 0, 1); });

    const std::vector<Tile> tiles = UiTextureCache::MapTiles(image);
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Tile* tile = At(tiles, x, y);
            if (x < half) {
                ASSERT_EQ(tile, nullptr) << "a clear texel is drawn at " << x << ", " << y;
            } else {
                ASSERT_NE(tile, nullptr) << "a texel is lost at " << x << ", " << y;
            }
        }
    }
    const Tile* red = At(tiles, half, 0);
    EXPECT_TRUE(red->smooth);
    EXPECT_EQ(red->x1 - red->x0, half) << "a flat band is one strip";
    EXPECT_EQ(red->corners[0], Vec4(1, 0, 0, 1));
    const Tile* blend = At(tiles, image.width - 1, kSide);
    EXPECT_TRUE(blend->smooth);
    EXPECT_EQ(blend->x1 - blend->x0, half);
    EXPECT_EQ(blend->corners[0], Vec4(0, 0, 1, 1)) << "top";
    EXPECT_EQ(blend->corners[2], Vec4(0, 1, 0, 1)) << "bottom";
    EXPECT_FALSE(At(tiles, half, 2 * kSide)->smooth) << "noise must be sampled";
}

TEST(TileMap, ALoneFlatTileIsSampledWithItsNeighbours) {
    RgbaImage image;
    image.width = 3 * kSide;
    image.height = kSide;
    image.pixels.assign(static_cast<std::size_t>(image.width) * image.height * 4, 0);
    auto noise = [](int x, int y) { return Vec4(0, static_cast<float>((x * 5 + y * 3) % 7) / 6.0f, 0, 1); };
    Fill(image, 0, 0, kSide, kSide, noise);
    Fill(image, kSide, 0, 2 * kSide, kSide, [](int, int) { return Vec4(1); });
    Fill(image, 2 * kSide, 0, 3 * kSide, kSide, noise);
    const std::vector<Tile> tiles = UiTextureCache::MapTiles(image);
    ASSERT_EQ(tiles.size(), 1u) << "two triangles of its own cost more than sampling one tile";
    EXPECT_FALSE(tiles[0].smooth);
    EXPECT_EQ(tiles[0].x1, image.width);
}

}  // namespace
