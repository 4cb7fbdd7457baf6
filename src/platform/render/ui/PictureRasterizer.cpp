/*
 * Turns a picture, either a JSON description of shapes or a PNG, into RGBA pixels. The
 * constructors do the checking up front: Reader and ReadShape turn the JSON into Shape values and
 * throw a DataError naming the file and JSON path on the first bad value, so drawing can rely on
 * what they let through. Draw then walks a shape list in order, asks each Shape for its signed
 * distance at a pixel, turns that into edge coverage and blends the Paint's colour onto a float
 * canvas, which it converts to bytes at the end. A PNG bypasses the shapes: its decoded pixels are
 * kept and handed back.
 */
#include "platform/render/ui/PictureRasterizer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>
#include <utility>

#include "platform/core/JsonFields.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace platform {

using nlohmann::json;

namespace {

// Limits both the size a description may give and the sides Draw works at. The canvas holds four
// floats a pixel, so a full 4096 by 4096 raster already takes 256 MiB while it is drawn.
constexpr int kMaxSide = 4096;
// Output pixels per side of the tiles the rasterizer classifies at once.
constexpr int kTile = 8;
constexpr float kPi = 3.14159265358979f;

// A fill: one colour, or a gradient sampled where each pixel lies.
struct Paint {
    enum class Kind { Solid, Linear, Radial };
    Kind kind = Kind::Solid;
    Vec4 color{1.0f};
    Vec2 from{0.0f};
    Vec2 to{0.0f};
    float radius = 1.0f;
    // Positions in ascending order, which At relies on. Empty for a solid paint, at least two for
    // a gradient, as ReadPaint makes sure.
    std::vector<std::pair<float, Vec4>> stops;

    // Gives the colour at a point in picture pixels, with alpha not yet multiplied in. The solid
    // case must return first, as a solid paint has no stops to read.
    Vec4 At(Vec2 p) const {
        if (kind == Kind::Solid) {
            return color;
        }
        float t = 0.0f;
        if (kind == Kind::Linear) {
            const Vec2 axis = to - from;
            const float length2 = glm::dot(axis, axis);
            // Projects p on the axis: from (0, 0) to (10, 0), the point (2.5, 7) gives 25 / 100 =
            // 0.25. An axis of no length gives 0 everywhere instead of dividing by zero. t is not
            // clamped, since the tests below hold the end colours beyond the first and last stops.
            t = length2 > 0.0f ? glm::dot(p - from, axis) / length2 : 0.0f;
        } else {
            t = radius > 0.0f ? glm::length(p - from) / radius : 0.0f;
        }
        if (t <= stops.front().first) {
            return stops.front().second;
        }
        // Finds the first stop at or past t and mixes from the one before it. Two stops at the
        // same position make a hard step: with stops at 0, 0.5, 0.5 and 1, t = 0.5 takes the
        // second stop's colour and anything just above starts from the third's.
        for (std::size_t i = 1; i < stops.size(); ++i) {
            if (t <= stops[i].first) {
                const float span = stops[i].first - stops[i - 1].first;
                const float f = span > 0.0f ? (t - stops[i - 1].first) / span : 1.0f;
                return glm::mix(stops[i - 1].second, stops[i].second, f);
            }
        }
        return stops.back().second;
    }
};

// Distance from p to the nearest point of the segment. Clamping t keeps that point between the
// ends, and a segment of no length counts as the point a.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float length2 = glm::dot(ab, ab);
    const float t = length2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Reads one description with the file and JSON path at hand for errors.
class Reader {
public:
    explicit Reader(std::string file) : _file(std::move(file)) {}

    // Being marked noreturn lets callers such as Color end in a Fail without a return value, and
    // lets code after a failed check assume the check held.
    [[noreturn]] void Fail(const std::string& path, const std::string& problem) const {
        throw DataError(_file, path, problem);
    }

    float Number(const json& value, const std::string& path, const std::string& what) const {
        if (!value.is_number()) {
            Fail(path, what + " must be a number");
        }
        const float number = value.get<float>();
        // A JSON number can be too large for a float, such as 1e300. It is stopped here, before an
        // infinity can reach the bounds or distances.
        if (!std::isfinite(number)) {
            Fail(path, what + " must be finite");
        }
        return number;
    }

    Vec2 Point(const json& value, const std::string& path, const std::string& what) const {
        if (!value.is_array() || value.size() != 2) {
            Fail(path, what + " must be [x, y]");
        }
        return Vec2(Number(value[0], path, what), Number(value[1], path, what));
    }

    std::vector<Vec2> Points(const json& value, const std::string& path, const std::string& what,
                             std::size_t minimum) const {
        if (!value.is_array() || value.size() < minimum) {
            Fail(path, what + " must be a list of at least " + std::to_string(minimum) + " [x, y] points");
        }
        std::vector<Vec2> points;
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The index goes into the path, so a bad fourth point is reported at ".../points/3".
            points.push_back(Point(value[i], path + "/" + std::to_string(i), what));
        }
        return points;
    }

    Vec4 Color(const json& value, const std::string& path, const std::string& what) const {
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            // Wraps round to a huge value for an empty string, which does no harm as the test
            // below checks for empty first and then fails.
            const std::size_t digits = text.size() - 1;
            const bool hex = !text.empty() && text[0] == '#' &&
                             (digits == 3 || digits == 4 || digits == 6 || digits == 8) &&
                             text.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
            if (!hex) {
                Fail(path, what + " \"" + text + "\" is not #rgb, #rgba, #rrggbb or #rrggbbaa");
            }
            // #rgb is #rrggbb with each digit doubled.
            const std::size_t width = digits <= 4 ? 1 : 2;
            // Starts opaque white, so a form without alpha digits keeps alpha 1. "#f80" is read as
            // ff, 88 and 00, giving (1, 0.533, 0, 1).
            Vec4 color(1.0f);
            for (std::size_t i = 0; i < digits / width; ++i) {
                std::string pair = text.substr(1 + i * width, width);
                if (width == 1) {
                    pair += pair;
                }
                color[static_cast<int>(i)] = static_cast<float>(std::stoi(pair, nullptr, 16)) / 255.0f;
            }
            return color;
        }
        if (value.is_array() && (value.size() == 3 || value.size() == 4)) {
            Vec4 color(1.0f);
            for (std::size_t i = 0; i < value.size(); ++i) {
                // Components outside 0 to 1 are clamped, not refused, so [2, 0, 0] is plain red.
                color[static_cast<int>(i)] = std::clamp(Number(value[i], path, what), 0.0f, 1.0f);
            }
            return color;
        }
        Fail(path, what + " must be \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]");
    }

    // Anything that is not an object is read as a single colour. An object is a gradient, and its
    // coordinates are in picture pixels, the same space as the shapes, not relative to the shape
    // it fills.
    Paint ReadPaint(const json& value, const std::string& path, const std::string& what) const {
        Paint paint;
        if (!value.is_object()) {
            paint.color = Color(value, path, what);
            return paint;
        }
        for (const auto& [key, unused] : value.items()) {
            if (key != "linear" && key != "radial" && key != "stops") {
                Fail(path + "/" + key, what + ": unknown gradient key \"" + key + "\"");
            }
        }
        // Equal means both or neither is present, and either is an error.
        if (value.contains("linear") == value.contains("radial")) {
            Fail(path, what + ": a gradient needs exactly one of \"linear\" or \"radial\"");
        }
        if (value.contains("linear")) {
            const json& axis = value["linear"];
            if (!axis.is_array() || axis.size() != 4) {
                Fail(path + "/linear", what + ": linear must be [x0, y0, x1, y1]");
            }
            paint.kind = Paint::Kind::Linear;
            paint.from =
                Vec2(Number(axis[0], path + "/linear", what), Number(axis[1], path + "/linear", what));
            paint.to = Vec2(Number(axis[2], path + "/linear", what), Number(axis[3], path + "/linear", what));
        } else {
            const json& circle = value["radial"];
            if (!circle.is_array() || circle.size() != 3) {
                Fail(path + "/radial", what + ": radial must be [cx, cy, r]");
            }
            paint.kind = Paint::Kind::Radial;
            paint.from =
                Vec2(Number(circle[0], path + "/radial", what), Number(circle[1], path + "/radial", what));
            paint.radius = Number(circle[2], path + "/radial", what);
            if (paint.radius <= 0.0f) {
                Fail(path + "/radial", what + ": the radius must be positive");
            }
        }
        const json* stops = value.contains("stops") ? &value["stops"] : nullptr;
        if (stops == nullptr || !stops->is_array() || stops->size() < 2) {
            Fail(path + "/stops", what + ": a gradient needs at least two [t, colour] stops");
        }
        for (std::size_t i = 0; i < stops->size(); ++i) {
            const std::string stopPath = path + "/stops/" + std::to_string(i);
            const json& stop = (*stops)[i];
            if (!stop.is_array() || stop.size() != 2) {
                Fail(stopPath, what + ": a stop must be [t, colour]");
            }
            const float t = Number(stop[0], stopPath, what);
            // Equal positions pass, which is what allows a hard step between two colours.
            if (!paint.stops.empty() && t < paint.stops.back().first) {
                Fail(stopPath, what + ": stops must be in ascending order");
            }
            paint.stops.emplace_back(t, Color(stop[1], stopPath, what));
        }
        return paint;
    }

private:
    std::string _file;
};

}  // namespace

// One shape after checking, with lengths and positions in picture pixels. Several description
// types share a kind: "regular" and "star" become Polygon, and "circle" becomes Ellipse. Which
// fields count depends on the kind, so a new kind needs a case in Distance, a branch in ReadShape
// that fills its fields and bounds, and its keys in TypeKeys.
struct PictureRasterizer::Shape {
    enum class Kind { Rect, Ellipse, Ring, Polygon, Line };
    Kind kind = Kind::Rect;
    Vec2 center{0.0f};
    Vec2 halfSize{0.0f};  // rect: half extents; ellipse: radii
    float radius = 0.0f;  // rect: corner radius; ring: mid radius
    float width = 0.0f;   // ring band, line width
    bool roundCap = true;
    // A polygon closes from the last point back to the first by itself; a line stays open.
    std::vector<Vec2> points;
    std::optional<Paint> fill;
    // Drawn as a band of strokeWidth along the inner side of the outline, so a stroke does not
    // make a shape larger.
    std::optional<Paint> stroke;
    float strokeWidth = 0.0f;
    float opacity = 1.0f;
    // Width of the soft edge, centred on the outline: half of it lies outside and half inside.
    float blur = 0.0f;
    bool erase = false;
    // The box Draw limits its work to. It must hold the whole outline plus the blur, or the shape
    // is cut off at the box.
    Vec2 boundsMin{0.0f};
    Vec2 boundsMax{0.0f};

    // Signed distance in picture pixels: negative inside.
    float Distance(Vec2 p) const {
        switch (kind) {
            case Kind::Rect: {
                // Shrinks the box by the corner radius, measures to that, then takes the radius
                // off again, which rounds the corners. With half size (10, 5) and radius 2, a
                // point 12 to the right of the centre gives q = (4, -3), so 4 + 0 - 2 = 2 outside.
                // The min term gives the negative depth inside the shrunken box, where the length
                // is zero.
                const Vec2 q = glm::abs(p - center) - (halfSize - Vec2(radius));
                return glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
            }
            case Kind::Ellipse: {
                if (halfSize.x == halfSize.y) {
                    return glm::length(p - center) - halfSize.x;
                }
                // A first-order estimate: exact on the outline, which is all
                // the edge blending needs.
                const Vec2 q = (p - center) / halfSize;
                const float k = glm::length(q);
                const float gradient = glm::length(q / halfSize);
                // k is 1 on the outline, so the result is zero there. The gradient is zero at the
                // centre itself, where the shorter radius stands in to avoid 0 / 0. Away from the
                // outline the value may be off, so Draw does not judge whole tiles by it.
                return gradient > 0.0f ? k * (k - 1.0f) / gradient : -std::min(halfSize.x, halfSize.y);
            }
            case Kind::Ring:
                // The distance from the middle of the band, less half its width: with radius 10
                // and width 4, a point 13 from the centre is 3 - 2 = 1 outside.
                return std::abs(glm::length(p - center) - radius) - width * 0.5f;
            case Kind::Polygon: {
                float nearest = std::numeric_limits<float>::max();
                bool inside = false;
                // Starting j at the last point brings in the closing edge.
                for (std::size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
                    const Vec2 a = points[j];
                    const Vec2 b = points[i];
                    nearest = std::min(nearest, SegmentDistance(p, a, b));
                    // Counts the edges crossed by a ray going right from p, flipping inside at
                    // each. The strict comparison on both ends counts a corner shared by two edges
                    // once, and an edge with equal y values fails it, so the division is never by
                    // zero. Where a polygon overlaps itself, an area crossed twice counts as
                    // outside.
                    if ((b.y > p.y) != (a.y > p.y) && p.x < (a.x - b.x) * (p.y - b.y) / (a.y - b.y) + b.x) {
                        inside = !inside;
                    }
                }
                return inside ? -nearest : nearest;
            }
            case Kind::Line: {
                float best = std::numeric_limits<float>::max();
                for (std::size_t i = 0; i + 1 < points.size(); ++i) {
                    const Vec2 a = points[i];
                    const Vec2 b = points[i + 1];
                    if (roundCap) {
                        // Distance to the segment less half the width gives round ends and round
                        // joints. A segment of no length still draws a dot here.
                        best = std::min(best, SegmentDistance(p, a, b) - width * 0.5f);
                        continue;
                    }
                    const Vec2 along = b - a;
                    const float length = glm::length(along);
                    // With butt caps a segment of no length has no direction to build a box from.
                    // If this holds for every segment, best stays at its huge start value and
                    // nothing is drawn.
                    if (length <= 0.0f) {
                        continue;
                    }
                    const Vec2 u = along / length;
                    const Vec2 local = p - (a + b) * 0.5f;
                    // Turns p into the segment's own axes, along and across, and measures to a box
                    // of the segment's length and the line's width.
                    const Vec2 q = glm::abs(Vec2(glm::dot(local, u), glm::dot(local, Vec2(-u.y, u.x)))) -
                                   Vec2(length * 0.5f, width * 0.5f);
                    best = std::min(
                        best, glm::length(glm::max(q, Vec2(0.0f))) + std::min(std::max(q.x, q.y), 0.0f));
                }
                return best;
            }
        }
        return 0.0f;
    }
};

namespace {

using Shape = PictureRasterizer::Shape;

const std::set<std::string> kCommonKeys{"type", "fill", "stroke", "strokeWidth", "opacity", "blur", "erase"};

// The keys a type takes besides the common ones. An empty set means the type is unknown, so each
// known type must list at least one key. ReadShape depends on this, as its last branch treats
// whatever is left as a line.
std::set<std::string> TypeKeys(const std::string& type) {
    if (type == "rect") {
        return {"rect", "radius"};
    }
    if (type == "circle") {
        return {"center", "radius", "radii"};
    }
    if (type == "ring") {
        return {"center", "radius", "width"};
    }
    if (type == "polygon") {
        return {"points"};
    }
    if (type == "regular") {
        return {"center", "radius", "sides", "rotation"};
    }
    if (type == "star") {
        return {"center", "radius", "innerRadius", "points", "rotation"};
    }
    if (type == "line") {
        return {"points", "from", "to", "width", "cap"};
    }
    return {};
}

// Vertices around a centre, the first `rotation` degrees clockwise from
// straight up (y points down in picture space).
std::vector<Vec2> Around(Vec2 center, const std::vector<float>& radii, int count, float rotation) {
    std::vector<Vec2> points;
    for (int i = 0; i < count; ++i) {
        const float angle =
            (rotation + 360.0f * static_cast<float>(i) / static_cast<float>(count)) * kPi / 180.0f;
        // Cycles through the radii: a star passes the outer and the inner one, so even vertices
        // are tips and odd ones notches. A star of 5 points has 10 vertices, 36 degrees apart, and
        // starts with a tip.
        const float r = radii[static_cast<std::size_t>(i) % radii.size()];
        points.push_back(center + r * Vec2(std::sin(angle), -std::cos(angle)));
    }
    return points;
}

// Builds one Shape or fails. The type is settled first because the allowed keys depend on it, and
// unknown keys are refused, so a misspelt optional key is reported and not silently ignored. The
// index serves the error messages alone.
Shape ReadShape(const Reader& reader, const json& value, const std::string& path, std::size_t index) {
    const std::string label = "shape " + std::to_string(index);
    if (!value.is_object()) {
        reader.Fail(path, label + " must be an object");
    }
    if (!value.contains("type") || !value["type"].is_string()) {
        reader.Fail(path, label + " needs a \"type\"");
    }
    const std::string type = value["type"].get<std::string>();
    const std::set<std::string> keys = TypeKeys(type);
    if (keys.empty()) {
        reader.Fail(path + "/type", label + ": unknown type \"" + type +
                                        "\" (one of: rect, circle, ring, polygon, regular, star, line)");
    }
    const std::string what = label + " (" + type + ")";
    for (const auto& [key, unused] : value.items()) {
        if (!kCommonKeys.contains(key) && !keys.contains(key)) {
            reader.Fail(path + "/" + key, what + ": unknown key \"" + key + "\"");
        }
    }
    // The key must be known to exist before the lookup, since operator[] on a const json does not
    // handle a missing key. The reference returned points into the description.
    auto need = [&](const char* key) -> const json& {
        if (!value.contains(key)) {
            reader.Fail(path, what + " needs \"" + key + "\"");
        }
        return value[key];
    };
    // An optional number. The lower limit applies to a value that is given, not to the fallback.
    auto number = [&](const char* key, float fallback, float low) {
        if (!value.contains(key)) {
            return fallback;
        }
        const float n = reader.Number(value[key], path + "/" + key, what + ": " + key);
        if (n < low) {
            reader.Fail(path + "/" + key, what + ": " + key + " must be at least " + std::to_string(low));
        }
        return n;
    };
    auto positive = [&](const char* key) {
        const float n = reader.Number(need(key), path + "/" + key, what + ": " + key);
        if (n <= 0.0f) {
            reader.Fail(path + "/" + key, what + ": " + key + " must be positive");
        }
        return n;
    };
    auto point = [&](const char* key) {
        return reader.Point(need(key), path + "/" + key, what + ": " + key);
    };

    Shape shape;
    if (type == "rect") {
        const json& rect = need("rect");
        if (!rect.is_array() || rect.size() != 4) {
            reader.Fail(path + "/rect", what + ": rect must be [x, y, w, h]");
        }
        std::array<float, 4> r{};
        for (std::size_t i = 0; i < 4; ++i) {
            r[i] = reader.Number(rect[i], path + "/rect", what + ": rect");
        }
        if (r[2] <= 0.0f || r[3] <= 0.0f) {
            reader.Fail(path + "/rect", what + ": the width and height must be positive");
        }
        shape.kind = Shape::Kind::Rect;
        shape.halfSize = Vec2(r[2], r[3]) * 0.5f;
        shape.center = Vec2(r[0], r[1]) + shape.halfSize;
        // A radius beyond half the shorter side would make the shrunken box in Distance negative.
        // A 40 by 10 rect with radius 99 gets 5, which makes fully round ends.
        shape.radius = std::min(number("radius", 0.0f, 0.0f), std::min(shape.halfSize.x, shape.halfSize.y));
        shape.boundsMin = shape.center - shape.halfSize;
        shape.boundsMax = shape.center + shape.halfSize;
    } else if (type == "circle") {
        shape.kind = Shape::Kind::Ellipse;
        shape.center = point("center");
        if (value.contains("radii") == value.contains("radius")) {
            reader.Fail(path, what + " needs exactly one of \"radius\" or \"radii\"");
        }
        if (value.contains("radii")) {
            shape.halfSize = reader.Point(value["radii"], path + "/radii", what + ": radii");
            if (shape.halfSize.x <= 0.0f || shape.halfSize.y <= 0.0f) {
                reader.Fail(path + "/radii", what + ": radii must be positive");
            }
        } else {
            // Two equal radii send Distance down its exact circle branch, and let Draw skip or
            // fill whole tiles.
            shape.halfSize = Vec2(positive("radius"));
        }
        shape.boundsMin = shape.center - shape.halfSize;
        shape.boundsMax = shape.center + shape.halfSize;
    } else if (type == "ring") {
        shape.kind = Shape::Kind::Ring;
        shape.center = point("center");
        shape.radius = positive("radius");
        shape.width = positive("width");
        const Vec2 reach(shape.radius + shape.width * 0.5f);
        shape.boundsMin = shape.center - reach;
        shape.boundsMax = shape.center + reach;
    } else if (type == "polygon" || type == "regular" || type == "star") {
        shape.kind = Shape::Kind::Polygon;
        if (type == "polygon") {
            shape.points = reader.Points(need("points"), path + "/points", what + ": points", 3);
        } else {
            // The very low limit is there to let negative angles through.
            const float rotation = number("rotation", 0.0f, -1e9f);
            const char* countKey = type == "regular" ? "sides" : "points";
            // Read as a float so that 5.5 is refused below and not cut to 5. The upper limit also
            // bounds the drawing cost, as Distance visits every edge: 64 sides, or 128 for a star.
            const float count = positive(countKey);
            if (count < 3.0f || count > 64.0f || count != std::floor(count)) {
                reader.Fail(path + "/" + countKey,
                            what + ": " + countKey + " must be a whole number from 3 to 64");
            }
            const float outer = positive("radius");
            std::vector<float> radii{outer};
            int vertices = static_cast<int>(count);
            if (type == "star") {
                radii.push_back(positive("innerRadius"));
                vertices *= 2;
            }
            shape.points = Around(point("center"), radii, vertices, rotation);
        }
        // Taken from the vertices themselves, so it also holds for a star whose inner radius is
        // the larger one.
        shape.boundsMin = shape.boundsMax = shape.points.front();
        for (const Vec2& p : shape.points) {
            shape.boundsMin = glm::min(shape.boundsMin, p);
            shape.boundsMax = glm::max(shape.boundsMax, p);
        }
    } else {
        shape.kind = Shape::Kind::Line;
        // Fails when both forms or neither are given. With just one of "from" and "to" this
        // passes, and the missing one is reported when its point is read below.
        if (value.contains("points") == (value.contains("from") || value.contains("to"))) {
            reader.Fail(path, what + " needs \"points\" or \"from\" and \"to\", not both");
        }
        if (value.contains("points")) {
            shape.points = reader.Points(value["points"], path + "/points", what + ": points", 2);
        } else {
            shape.points = {point("from"), point("to")};
        }
        shape.width = positive("width");
        if (value.contains("cap")) {
            const json& cap = value["cap"];
            if (cap != "round" && cap != "butt") {
                reader.Fail(path + "/cap", what + ": cap must be \"round\" or \"butt\"");
            }
            shape.roundCap = cap == "round";
        }
        shape.boundsMin = shape.boundsMax = shape.points.front();
        for (const Vec2& p : shape.points) {
            shape.boundsMin = glm::min(shape.boundsMin, p);
            shape.boundsMax = glm::max(shape.boundsMax, p);
        }
        // Half the width on each side covers round caps as well as the corners of butt ends at any
        // angle.
        shape.boundsMin -= Vec2(shape.width * 0.5f);
        shape.boundsMax += Vec2(shape.width * 0.5f);
    }

    if (value.contains("fill")) {
        shape.fill = reader.ReadPaint(value["fill"], path + "/fill", what + ": fill");
    }
    if (value.contains("stroke")) {
        shape.stroke = reader.ReadPaint(value["stroke"], path + "/stroke", what + ": stroke");
        shape.strokeWidth = positive("strokeWidth");
    } else if (value.contains("strokeWidth")) {
        reader.Fail(path + "/strokeWidth", what + ": strokeWidth without a stroke");
    }
    // An opacity above 1 is quietly lowered to 1, while a negative one is an error.
    shape.opacity = std::min(number("opacity", 1.0f, 0.0f), 1.0f);
    shape.blur = number("blur", 0.0f, 0.0f);
    if (value.contains("erase")) {
        if (!value["erase"].is_boolean()) {
            reader.Fail(path + "/erase", what + ": erase must be true or false");
        }
        shape.erase = value["erase"].get<bool>();
    }
    if (shape.erase && (shape.fill || shape.stroke)) {
        reader.Fail(path, what + ": an erasing shape takes no fill or stroke");
    }
    if (!shape.erase && !shape.fill && !shape.stroke) {
        reader.Fail(path, what + " draws nothing: give it a fill or a stroke");
    }
    // Soft edges reach beyond the outline.
    shape.boundsMin -= Vec2(shape.blur);
    shape.boundsMax += Vec2(shape.blur);
    return shape;
}

// A missing key gives an empty list, so Parse can decide whether having no shapes is a mistake.
// The order is kept, as later shapes are painted over earlier ones.
std::vector<Shape> ReadShapes(const Reader& reader, const json& description, const char* key) {
    std::vector<Shape> shapes;
    if (!description.contains(key)) {
        return shapes;
    }
    const json& list = description[key];
    const std::string path = std::string("/") + key;
    if (!list.is_array()) {
        reader.Fail(path, std::string(key) + " must be a list of shapes");
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        shapes.push_back(ReadShape(reader, list[i], path + "/" + std::to_string(i), i));
    }
    return shapes;
}

}  // namespace

// Takes a PNG by its extension and anything else through the description. Settings such as border
// and fit are not read for a PNG.
PictureRasterizer::PictureRasterizer(const Picture& picture) : _file(picture.file.string()) {
    if (picture.file.extension() == ".png") {
        int width = 0;
        int height = 0;
        int channels = 0;
        // Asking for 4 channels makes stb_image expand grey or RGB files, so the bitmap is RGBA
        // whatever the file holds and channels needs no look.
        stbi_uc* data = stbi_load(_file.c_str(), &width, &height, &channels, 4);
        if (data == nullptr) {
            throw DataError(_file, "", std::string("is not a readable PNG: ") + stbi_failure_reason());
        }
        _bitmap.width = width;
        _bitmap.height = height;
        // Copied before the free below, as the buffer belongs to stb_image. The cast comes first
        // so the product is worked out in std::size_t and cannot overflow an int.
        _bitmap.pixels.assign(data, data + static_cast<std::size_t>(width) * height * 4);
        stbi_image_free(data);
        _size = Vec2(static_cast<float>(width), static_cast<float>(height));
        return;
    }
    Parse(picture.description);
}

// Here the file name serves error messages alone; nothing is opened.
PictureRasterizer::PictureRasterizer(const json& description, std::string file) : _file(std::move(file)) {
    Parse(description);
}

// Defaulted in this file because Shape is defined here, and a std::vector of an incomplete type
// can be neither copied nor destroyed.
PictureRasterizer::PictureRasterizer(const PictureRasterizer&) = default;
PictureRasterizer& PictureRasterizer::operator=(const PictureRasterizer&) = default;
PictureRasterizer::PictureRasterizer(PictureRasterizer&&) noexcept = default;
PictureRasterizer& PictureRasterizer::operator=(PictureRasterizer&&) noexcept = default;
PictureRasterizer::~PictureRasterizer() = default;

bool PictureRasterizer::Sliced() const {
    return _border.left > 0.0f || _border.top > 0.0f || _border.right > 0.0f || _border.bottom > 0.0f;
}

bool PictureRasterizer::HasOverlay() const {
    return !_overlay.empty();
}

// The order matters: the border is checked against the size, the surround needs the fit, and the
// clash between contain and slicing needs both fit and border. A failure throws out of the
// constructor, so no half-read picture is left.
void PictureRasterizer::Parse(const json& description) {
    const Reader reader(_file);
    if (!description.is_object()) {
        reader.Fail("", "a picture description must be a JSON object");
    }
    static const std::set<std::string> keys{"size",   "border", "fit",    "surround",
                                            "detail", "shapes", "overlay"};
    for (const auto& [key, unused] : description.items()) {
        if (!keys.contains(key)) {
            reader.Fail("/" + key, "unknown key \"" + key + "\"");
        }
    }
    if (!description.contains("size")) {
        reader.Fail("", "a picture description needs a \"size\": [w, h]");
    }
    _size = reader.Point(description["size"], "/size", "size");
    // The lower limit also matters to Draw, which divides by the size to get its scale.
    if (_size.x < 1.0f || _size.y < 1.0f || _size.x > kMaxSide || _size.y > kMaxSide) {
        reader.Fail("/size", "the size must be from 1 to " + std::to_string(kMaxSide) + " pixels a side");
    }
    if (description.contains("border")) {
        const json& border = description["border"];
        if (border.is_number()) {
            const float b = reader.Number(border, "/border", "border");
            _border = Border{b, b, b, b};
        } else if (border.is_array() && border.size() == 4) {
            _border = Border{
                reader.Number(border[0], "/border", "border"), reader.Number(border[1], "/border", "border"),
                reader.Number(border[2], "/border", "border"), reader.Number(border[3], "/border", "border")};
        } else {
            reader.Fail("/border", "border must be a number or [left, top, right, bottom]");
        }
        // Borders may meet but not overlap: on a width of 64, left 40 and right 24 pass, leaving
        // no middle, while 40 and 30 fail.
        if (std::min({_border.left, _border.top, _border.right, _border.bottom}) < 0.0f ||
            _border.left + _border.right > _size.x || _border.top + _border.bottom > _size.y) {
            reader.Fail("/border", "the borders must be non-negative and fit inside the size");
        }
    }
    if (description.contains("fit")) {
        const json& fit = description["fit"];
        if (fit != "stretch" && fit != "contain") {
            reader.Fail("/fit", "fit must be \"stretch\" or \"contain\"");
        }
        _fit = fit == "contain" ? Fit::Contain : Fit::Stretch;
    }
    if (description.contains("surround")) {
        if (_fit != Fit::Contain) {
            reader.Fail("/surround", "a surround needs \"fit\": \"contain\"");
        }
        _surround = reader.Color(description["surround"], "/surround", "surround");
    }
    if (description.contains("detail")) {
        _detail = reader.Number(description["detail"], "/detail", "detail");
        if (_detail <= 0.0f || _detail > 1.0f) {
            reader.Fail("/detail", "detail must be above 0 and at most 1");
        }
    }
    if (_fit == Fit::Contain && Sliced()) {
        reader.Fail("/border", "a contained picture cannot also be nine-sliced");
    }
    _shapes = ReadShapes(reader, description, "shapes");
    _overlay = ReadShapes(reader, description, "overlay");
    // An overlay alone is enough.
    if (_shapes.empty() && _overlay.empty()) {
        reader.Fail("/shapes", "a picture description needs at least one shape");
    }
}

// A bitmap comes back at its own size whatever is asked for, so callers must take the size from
// the image returned.
RgbaImage PictureRasterizer::Rasterize(int width, int height) const {
    if (IsBitmap()) {
        return _bitmap;
    }
    return Draw(_shapes, width, height);
}

RgbaImage PictureRasterizer::RasterizeOverlay(int width, int height) const {
    if (_overlay.empty()) {
        return {};
    }
    return Draw(_overlay, width, height);
}

// Draws the shapes over a clear canvas stretched to width by height, scaling each axis on its own.
// Sides outside 1 to kMaxSide are clamped, so the image returned can differ from the size asked
// for.
RgbaImage PictureRasterizer::Draw(const std::vector<Shape>& shapes, int width, int height) const {
    width = std::clamp(width, 1, kMaxSide);
    height = std::clamp(height, 1, kMaxSide);
    const float sx = static_cast<float>(width) / _size.x;
    const float sy = static_cast<float>(height) / _size.y;
    // Output pixels per picture pixel: the smaller scale keeps edges at least
    // one output pixel soft along the more stretched axis too.
    const float scale = std::min(sx, sy);
    // Premultiplied, so stacked soft edges blend without dark fringes.
    std::vector<Vec4> canvas(static_cast<std::size_t>(width) * height, Vec4(0.0f));

    for (const Shape& shape : shapes) {
        // Width of the edge ramp in output pixels, at least one so that sharp shapes are still
        // antialiased. At scale 2 a blur of 6 gives softness 12 and, back in picture pixels, a
        // spread of 6.
        const float softness = std::max(1.0f, shape.blur * scale);
        const float spread = softness / scale;
        // The box in output pixels, cut to the canvas. A shape wholly outside gives an empty range
        // and the loops do nothing.
        const int x0 = std::max(0, static_cast<int>(std::floor((shape.boundsMin.x - spread) * sx)));
        const int y0 = std::max(0, static_cast<int>(std::floor((shape.boundsMin.y - spread) * sy)));
        const int x1 = std::min(width, static_cast<int>(std::ceil((shape.boundsMax.x + spread) * sx)));
        const int y1 = std::min(height, static_cast<int>(std::ceil((shape.boundsMax.y + spread) * sy)));
        // Half covered on the outline, falling to 0 half a softness outside and rising to 1 half a
        // softness inside. At scale 1 with no blur, a distance of 0.25 gives 0.25.
        auto coverage = [&](float distance) {
            return std::clamp(0.5f - distance * scale / softness, 0.0f, 1.0f);
        };
        // Distances change no faster than position (bar the estimated
        // ellipse), so one distance at a tile's centre tells whether the
        // whole tile is clear of the shape or deep inside it; only tiles
        // near an edge need a distance per pixel.
        const float halfDiagonal = 0.5f * std::hypot(kTile / sx, kTile / sy);
        // The farthest a tile's corner can lie from its centre, plus the part of the ramp outside
        // the outline. At scale 2 with no blur, the half diagonal is 0.5 * hypot(4, 4) = 2.83 and
        // the ramp adds 0.25, so a tile whose centre is more than 3.08 outside is clear.
        const float edgeReach = halfDiagonal + 0.5f * spread;
        const bool estimated = shape.kind == Shape::Kind::Ellipse && shape.halfSize.x != shape.halfSize.y;
        for (int ty = y0; ty < y1; ty += kTile) {
            for (int tx = x0; tx < x1; tx += kTile) {
                const int tx1 = std::min(tx + kTile, x1);
                const int ty1 = std::min(ty + kTile, y1);
                bool interior = false;
                if (!estimated) {
                    const Vec2 center(0.5f * static_cast<float>(tx + tx1) / sx,
                                      0.5f * static_cast<float>(ty + ty1) / sy);
                    const float d = shape.Distance(center);
                    if (d > edgeReach) {
                        continue;
                    }
                    // The stroke's width is added because its band lies inside the outline. A tile
                    // counts as interior just when it is past the band as well, which is why the
                    // stroke can be left out for it below.
                    interior = d < -(edgeReach + (shape.stroke ? shape.strokeWidth : 0.0f));
                }
                for (int y = ty; y < ty1; ++y) {
                    for (int x = tx; x < tx1; ++x) {
                        // The pixel's centre in picture space; without the half, the picture would
                        // shift by half a pixel.
                        const Vec2 p((static_cast<float>(x) + 0.5f) / sx,
                                     (static_cast<float>(y) + 0.5f) / sy);
                        // Any distance this deep gives full coverage, so interior pixels skip the
                        // costly call.
                        const float d = interior ? -1e9f : shape.Distance(p);
                        const float outer = coverage(d);
                        if (outer <= 0.0f) {
                            continue;
                        }
                        Vec4& dst = canvas[static_cast<std::size_t>(y) * width + x];
                        if (shape.erase) {
                            // Scales colour and alpha together, as the canvas is premultiplied. It
                            // cuts into what earlier shapes of this list have drawn; later ones
                            // paint over the hole.
                            dst *= 1.0f - outer * shape.opacity;
                            continue;
                        }
                        // Blends the source over what is there. Opaque white at amount 0.5 over
                        // opaque black gives colour 0.5 and alpha 0.5 + 1 * 0.5 = 1.
                        auto paint = [&](const Paint& source, float amount) {
                            const Vec4 color = source.At(p);
                            const float a = color.a * amount * shape.opacity;
                            dst = Vec4(Vec3(color) * a, a) + dst * (1.0f - a);
                        };
                        if (shape.fill) {
                            paint(*shape.fill, outer);
                        }
                        if (shape.stroke && !interior) {
                            // Coverage of the shape less that of the same shape shrunk by the
                            // stroke's width. At scale 1 with width 3 and no blur, distance -1
                            // gives 1 - 0 = 1, and distance -3, the inner edge, gives 1 - 0.5 =
                            // 0.5. The fill is painted first, so the stroke lies over it.
                            const float band = outer - coverage(d + shape.strokeWidth);
                            if (band > 0.0f) {
                                paint(*shape.stroke, band);
                            }
                        }
                    }
                }
            }
        }
    }

    RgbaImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(canvas.size() * 4);
    // Adding 0.5 rounds to the nearest byte where the cast alone would cut down: 0.5 becomes 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (std::size_t i = 0; i < canvas.size(); ++i) {
        const Vec4& c = canvas[i];
        // Divides the alpha out again, so the image has straight alpha as a decoded PNG does.
        // Clear pixels have no colour to recover and are set to black, avoiding 0 / 0.
        const Vec3 straight = c.a > 0.0f ? Vec3(c) / c.a : Vec3(0.0f);
        image.pixels[i * 4 + 0] = byte(straight.r);
        image.pixels[i * 4 + 1] = byte(straight.g);
        image.pixels[i * 4 + 2] = byte(straight.b);
        image.pixels[i * 4 + 3] = byte(c.a);
    }
    return image;
}

}  // namespace platform
