#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <cctype>

#include <cctype>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/JsonFields.h"
#include "platform/data/Resources.h"
#include "platform/render/ui/PictureRasterizer.h"
#include "support/TempDir.h"

using namespace platform;
using ::testing::AllOf;
using ::testing::HasSubstr;

namespace {

RgbaImage Draw(const std::string& description, int width, int height) {
    return PictureRasterizer(nlohmann::json::parse(description), "test.json").Rasterize(width, height);
}

std::string Show(const Vec4& c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ", " +
           std::to_string(c.a) + ")";
}

// A pixel and what it must be; a negative channel is not checked (the colour
// of a fully transparent pixel means nothing).
struct Probe {
    int x;
    int y;
    Vec4 expected;
};

struct ShapeCase {
    const char* name;
    const char* description;
    std::vector<Probe> probes;
};

constexpr float kAny = -1.0f;
const Vec4 kClear{kAny, kAny, kAny, 0.0f};
const Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
const Vec4 kBlue{0.0f, 0.0f, 1.0f, 1.0f};

class ShapesLandWhereDescribed : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(ShapesLandWhereDescribed, AtTheNaturalSize) {
    const ShapeCase& c = GetParam();
    const RgbaImage image = Draw(c.description, 40, 40);
    ASSERT_EQ(image.width, 40);
    ASSERT_EQ(image.height, 40);
    for (const Probe& probe : c.probes) {
        const Vec4 got = image.At(probe.x, probe.y);
        for (int i = 0; i < 4; ++i) {
            if (probe.expected[i] >= 0.0f) {
                EXPECT_NEAR(got[i], probe.expected[i], 0.02f)
                    << "pixel " << probe.x << ", " << probe.y << " is " << Show(got);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rasterizer, ShapesLandWhereDescribed,
    ::testing::Values(
        ShapeCase{"circle",
                  R"({"size": [40, 40], "shapes": [{"type": "circle", "center": [20, 20], "radius": 10,
                      "fill": "#ff0000"}]})",
                  {{20, 20, kRed}, {12, 20, kRed}, {2, 2, kClear}, {20, 33, kClear}, {31, 20, kClear}}},
        ShapeCase{"rounded rect keeps its corners round",
                  R"({"size": [40, 40], "shapes": [{"type": "rect", "rect": [0, 0, 40, 20], "radius": 10,
                      "fill": [0, 0, 1]}]})",
                  {{20, 10, kBlue}, {0, 0, kClear}, {39, 19, kClear}, {10, 1, kBlue}, {20, 30, kClear}}},
        ShapeCase{"ring leaves its middle empty",
                  R"({"size": [40, 40], "shapes": [{"type": "ring", "center": [20, 20], "radius": 14,
                      "width": 4, "fill": "#ff0000"}]})",
                  {{20, 20, kClear}, {20, 6, kRed}, {34, 20, kRed}, {20, 1, kClear}}},
        ShapeCase{"triangle, y pointing down",
                  R"({"size": [40, 40], "shapes": [{"type": "polygon", "points": [[20, 2], [38, 38], [2, 38]],
                      "fill": "#0000ff"}]})",
                  {{20, 30, kBlue}, {20, 8, kBlue}, {4, 6, kClear}, {36, 6, kClear}}},
        ShapeCase{"star has points and notches",
                  R"({"size": [40, 40], "shapes": [{"type": "star", "center": [20, 20], "radius": 18,
                      "innerRadius": 7, "points": 5, "fill": "#ff0000"}]})",
                  {{20, 20, kRed}, {20, 8, kRed}, {20, 34, kClear}, {4, 4, kClear}}},
        ShapeCase{"thick line with round caps",
                  R"({"size": [40, 40], "shapes": [{"type": "line", "from": [8, 20], "to": [32, 20],
                      "width": 6, "fill": "#0000ff"}]})",
                  {{20, 20, kBlue}, {6, 20, kBlue}, {20, 26, kClear}, {2, 20, kClear}}},
        ShapeCase{
            "an erasing shape cuts a hole",
            R"({"size": [40, 40], "shapes": [{"type": "rect", "rect": [0, 0, 40, 40], "fill": "#ff0000"},
                      {"type": "circle", "center": [20, 20], "radius": 8, "erase": true}]})",
            {{20, 20, kClear}, {2, 2, kRed}, {20, 30, kRed}}},
        ShapeCase{"stroke runs inside the edge over the fill",
                  R"({"size": [40, 40], "shapes": [{"type": "rect", "rect": [0, 0, 40, 40], "fill": "#ff0000",
                      "stroke": "#0000ff", "strokeWidth": 4}]})",
                  {{20, 20, kRed}, {1, 20, kBlue}, {20, 38, kBlue}}},
        ShapeCase{"linear gradient runs from stop to stop",
                  R"({"size": [40, 40], "shapes": [{"type": "rect", "rect": [0, 0, 40, 40],
                      "fill": {"linear": [0, 0, 0, 40], "stops": [[0, "#ff0000"], [1, "#0000ff"]]}}]})",
                  {{20, 0, Vec4(0.99f, 0.0f, 0.01f, 1.0f)},
                   {20, 39, Vec4(0.01f, 0.0f, 0.99f, 1.0f)},
                   {20, 20, Vec4(0.49f, 0.0f, 0.51f, 1.0f)}}},
        ShapeCase{"radial gradient fades out",
                  R"({"size": [40, 40], "shapes": [{"type": "rect", "rect": [0, 0, 40, 40],
                      "fill": {"radial": [20, 20, 20], "stops": [[0, "#ff0000ff"], [1, "#ff000000"]]}}]})",
                  {{20, 20, Vec4(1.0f, 0.0f, 0.0f, 0.98f)}, {0, 20, Vec4(kAny, kAny, kAny, 0.02f)}}},
        ShapeCase{"opacity scales alpha, not colour",
                  R"({"size": [40, 40], "shapes": [{"type": "rect", "rect": [0, 0, 40, 40], "fill": "#ff0000",
                      "opacity": 0.5}]})",
                  {{20, 20, Vec4(1.0f, 0.0f, 0.0f, 0.5f)}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p) {
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        }
        return name;
    });

TEST(Rasterizer, EdgesAreBlendedAndSharpAtEverySize) {
    const char* disc = R"({"size": [20, 20], "shapes": [{"type": "circle", "center": [10, 10], "radius": 6.3,
                          "fill": "#ffffff"}]})";
    for (int side : {20, 80}) {
        SCOPED_TRACE(side);
        const RgbaImage image = Draw(disc, side, side);
        const float scale = side / 20.0f;
        const int middle = side / 2;
        // The outline crosses this row inside the pixel at middle + 6.3 *
        // scale: that one partly covered, full coverage inside, none out.
        const int edge = static_cast<int>(middle + 6.3f * scale);
        EXPECT_GT(image.At(edge - 2, middle).a, 0.99f);
        EXPECT_LT(image.At(edge + 1, middle).a, 0.01f);
        EXPECT_THAT(image.At(edge, middle).a, AllOf(::testing::Gt(0.05f), ::testing::Lt(0.95f)))
            << "the edge pixel is not blended";
    }
}

TEST(Rasterizer, LaterShapesPaintOverEarlierOnes) {
    const RgbaImage image = Draw(R"({"size": [10, 10], "shapes": [
        {"type": "rect", "rect": [0, 0, 10, 10], "fill": "#ff0000"},
        {"type": "rect", "rect": [0, 0, 5, 10], "fill": "#0000ff80"}]})",
                                 10, 10);
    const Vec4 mixed = image.At(2, 5);
    EXPECT_NEAR(mixed.r, 0.5f, 0.02f);
    EXPECT_NEAR(mixed.b, 0.5f, 0.02f);
    EXPECT_NEAR(mixed.a, 1.0f, 0.01f);
    EXPECT_NEAR(image.At(8, 5).r, 1.0f, 0.01f);
}

TEST(Rasterizer, ReadsTheLayoutOfTheDescription) {
    const PictureRasterizer sliced(nlohmann::json::parse(R"({"size": [64, 48], "border": [10, 12, 14, 16],
        "shapes": [{"type": "rect", "rect": [0, 0, 64, 48], "radius": 10, "fill": "#ffffff"}],
        "overlay": [{"type": "rect", "rect": [4, 4, 56, 8], "fill": "#ffffff80"}]})"),
                                   "panel.json");
    EXPECT_EQ(sliced.Size(), Vec2(64, 48));
    EXPECT_TRUE(sliced.Sliced());
    EXPECT_EQ(sliced.GetBorder().left, 10);
    EXPECT_EQ(sliced.GetBorder().top, 12);
    EXPECT_EQ(sliced.GetBorder().right, 14);
    EXPECT_EQ(sliced.GetBorder().bottom, 16);
    EXPECT_TRUE(sliced.HasOverlay());
    EXPECT_FALSE(sliced.IsBitmap());
    const RgbaImage overlay = sliced.RasterizeOverlay(64, 48);
    EXPECT_NEAR(overlay.At(30, 8).a, 0.5f, 0.02f);
    EXPECT_EQ(overlay.At(30, 30).a, 0.0f) << "the overlay holds only its own shapes";

    const PictureRasterizer scope(nlohmann::json::parse(R"({"size": [100, 100], "fit": "contain",
        "surround": [0, 0, 0, 0.9], "detail": 0.5,
        "shapes": [{"type": "ring", "center": [50, 50], "radius": 40, "width": 4, "fill": "#000000"}]})"),
                                  "scope.json");
    EXPECT_FALSE(scope.Sliced());
    EXPECT_EQ(scope.GetFit(), PictureRasterizer::Fit::Contain);
    ASSERT_TRUE(scope.Surround().has_value());
    EXPECT_FLOAT_EQ(scope.Surround()->a, 0.9f);
    EXPECT_FLOAT_EQ(scope.Detail(), 0.5f);
    EXPECT_TRUE(scope.RasterizeOverlay(10, 10).Empty());
}

struct BadCase {
    const char* description;
    const char* path;
    const char* problem;
};

class BadDescriptions : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadDescriptions, NameTheFileTheShapeAndTheProblem) {
    const BadCase& c = GetParam();
    try {
        PictureRasterizer(nlohmann::json::parse(c.description), "pictures/Broken.json");
        FAIL() << "accepted " << c.description;
    } catch (const DataError& e) {
        EXPECT_THAT(e.what(),
                    AllOf(HasSubstr("pictures/Broken.json"), HasSubstr(c.path), HasSubstr(c.problem)));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rasterizer, BadDescriptions,
    ::testing::Values(
        BadCase{R"({"shapes": []})", "", "needs a \"size\""},
        BadCase{R"({"size": [0, 10], "shapes": []})", "/size", "from 1 to"},
        BadCase{R"({"size": [10, 10], "shapes": []})", "/shapes", "at least one shape"},
        BadCase{R"({"size": [10, 10], "colour": "#fff", "shapes": []})", "/colour", "unknown key"},
        BadCase{R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 5, 5], "fill": "#fff"},
                   {"type": "hexagon"}]})",
                "/shapes/1/type", "shape 1: unknown type \"hexagon\""},
        BadCase{R"({"size": [10, 10], "shapes": [{"type": "circle", "center": [5, 5], "fill": "#fff"}]})",
                "/shapes/0", "shape 0 (circle) needs exactly one of \"radius\" or \"radii\""},
        BadCase{R"({"size": [10, 10], "shapes": [{"type": "circle", "center": [5, 5], "radius": 2,
                   "fill": "red"}]})",
                "/shapes/0/fill", "shape 0 (circle): fill \"red\" is not #rgb"},
        BadCase{R"({"size": [10, 10], "shapes": [{"type": "circle", "center": [5, 5], "radius": 2}]})",
                "/shapes/0", "draws nothing"},
        BadCase{
            R"({"size": [10, 10], "shapes": [{"type": "polygon", "points": [[0, 0], [5, 5]], "fill": "#fff"}]})",
            "/shapes/0/points", "at least 3"},
        BadCase{R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 5, 5], "radus": 2,
                   "fill": "#fff"}]})",
                "/shapes/0/radus", "unknown key \"radus\""},
        BadCase{R"({"size": [10, 10], "shapes": [{"type": "rect", "rect": [0, 0, 5, 5],
                   "fill": {"linear": [0, 0, 1, 1], "stops": [[1, "#fff"], [0, "#000"]]}}]})",
                "/shapes/0/fill/stops/1", "ascending"},
        BadCase{
            R"({"size": [10, 10], "border": [6, 0, 6, 0], "shapes": [{"type": "rect", "rect": [0, 0, 5, 5],
                   "fill": "#fff"}]})",
            "/border", "fit inside the size"},
        BadCase{R"({"size": [10, 10], "overlay": [{"type": "star", "center": [5, 5], "radius": 4,
                   "innerRadius": 2, "points": 2.5, "fill": "#fff"}]})",
                "/overlay/0/points", "whole number"}),
    // Named by the problem, which every case words differently.
    [](const ::testing::TestParamInfo<BadCase>& info) {
        std::string name;
        for (const char* c = info.param.problem; *c != '\0'; ++c) {
            if (std::isalnum(static_cast<unsigned char>(*c)) != 0) {
                name += *c;
            } else if (!name.empty() && name.back() != '_') {
                name += '_';
            }
        }
        while (!name.empty() && name.back() == '_') {
            name.pop_back();
        }
        return name;
    });

TEST(Rasterizer, LoadsPngFilesAsTheyAre) {
    // A 2 x 2 PNG: red, green on top; blue, half-transparent white below.
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                                 0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x13, 0x49, 0x44,
                                 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x0c, 0x81, 0x34,
                                 0x08, 0x34, 0x00, 0x00, 0x49, 0x49, 0x09, 0x78, 0x28, 0xa0, 0xdb, 0x77, 0x00,
                                 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    testing_support::TempDir dir;
    dir.Write("pictures/Tiles.png", std::string(reinterpret_cast<const char*>(png), sizeof(png)));
    dir.Write("pictures/Broken.png", "not a png at all");
    const Resources resources(dir.Path());

    const PictureRasterizer tiles(*resources.LoadPicture("Tiles"));
    EXPECT_TRUE(tiles.IsBitmap());
    EXPECT_EQ(tiles.Size(), Vec2(2, 2));
    const RgbaImage image = tiles.Rasterize(64, 64);
    ASSERT_EQ(image.width, 2) << "a PNG keeps its own pixels";
    EXPECT_EQ(image.At(0, 0), Vec4(1, 0, 0, 1));
    EXPECT_EQ(image.At(1, 0), Vec4(0, 1, 0, 1));
    EXPECT_EQ(image.At(0, 1), Vec4(0, 0, 1, 1));
    EXPECT_NEAR(image.At(1, 1).a, 128.0f / 255.0f, 1e-6f);

    try {
        PictureRasterizer broken(*resources.LoadPicture("Broken"));
        FAIL() << "read a broken PNG";
    } catch (const DataError& e) {
        EXPECT_THAT(e.what(), AllOf(HasSubstr("Broken.png"), HasSubstr("not a readable PNG")));
    }
}

}  // namespace
