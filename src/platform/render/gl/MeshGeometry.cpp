/*
 * Generates the primitive shapes as indexed triangles with outward normals, centred on the origin
 * and one unit across. Build picks side counts for the level of detail and calls the shape's own
 * method, which feeds corners to a Builder writing straight into the returned data. The shape
 * methods need not care about winding, because the Builder turns a triangle round when it
 * disagrees with its corners' normals. Normals must therefore be right before the triangles that
 * use them are added.
 */
#include "platform/render/gl/MeshGeometry.h"

#include <cmath>

namespace platform {

namespace {

constexpr float kPi = 3.14159265f;

class Builder {
public:
    explicit Builder(MeshData& data) : _data(data) {}

    // Returns the new vertex's index for use in Triangle and Quad. Indices are 16 bits wide, so a
    // mesh must stay under 65536 vertices; the finest sphere here has 17 * 11 = 187. The normal
    // may be of any length but zero.
    std::uint16_t Add(const Vec3& position, const Vec3& normal, float cap = 0.0f) {
        _data.vertices.push_back(MeshVertex{position, glm::normalize(normal), cap});
        return static_cast<std::uint16_t>(_data.vertices.size() - 1);
    }

    // Orders the corners so the face points the way its normals do, and
    // drops slivers (the poles of a sphere make some).
    void Triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const Vec3 pa = Shape(a);
        const Vec3 pb = Shape(b);
        const Vec3 pc = Shape(c);
        const Vec3 face = glm::cross(pb - pa, pc - pa);
        // The cross product's length is twice the triangle's area, so this compares the square of
        // that with the limit.
        if (glm::dot(face, face) < 1e-12f) {
            return;
        }
        // The sum of the three normals stands for the outward direction. Swapping two corners
        // reverses the face without touching the vertices, which other triangles may share.
        const Vec3 normal = _data.vertices[a].normal + _data.vertices[b].normal + _data.vertices[c].normal;
        if (glm::dot(face, normal) < 0.0f) {
            std::swap(b, c);
        }
        _data.indices.insert(_data.indices.end(), {a, b, c});
    }

    // Corners go round the outline in order, and the split runs from a to c. Each half is tested
    // by itself, so a quad with two corners at a pole still leaves its one good triangle.
    void Quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }

private:
    // Capsule caps are judged as the shader spreads them, or the band
    // between them would be a sliver.
    Vec3 Shape(std::uint16_t index) const {
        const MeshVertex& v = _data.vertices[index];
        // Both equators of a capsule are stored at y 0. Moved by a quarter each they lie at 0.25
        // and -0.25, which gives the shaft an area and a direction to test; the stored positions
        // do not change.
        return v.position + Vec3(0.0f, 0.25f * v.cap, 0.0f);
    }

    MeshData& _data;
};

// Serves for positions and, with radius 1, for side normals, where y is the normal's upward lean.
Vec3 OnCircle(float angle, float radius, float y) {
    return Vec3(radius * std::cos(angle), y, radius * std::sin(angle));
}

}  // namespace

MeshData MeshGeometry::Build(PrimitiveMesh mesh, int detail) {
    // Levels outside the table are pulled to its nearest end: -1 becomes 0 and 7 becomes 2.
    const int level = detail < 0 ? 0 : (detail >= kDetailLevels ? kDetailLevels - 1 : detail);
    // Pairs are sides round the axis, then rings from pole to pole. The first gives 160 quads, or
    // 320 triangles, of which the 32 at the poles are dropped as slivers.
    static constexpr int kSphere[kDetailLevels][2] = {{16, 10}, {8, 5}, {5, 3}};
    static constexpr int kCapsule[kDetailLevels][2] = {{12, 4}, {7, 2}, {5, 1}};
    static constexpr int kCylinder[kDetailLevels] = {14, 9, 6};
    static constexpr int kCone[kDetailLevels] = {12, 8, 5};
    switch (mesh) {
        case PrimitiveMesh::Box:
            return Box();
        case PrimitiveMesh::Sphere:
            return Sphere(kSphere[level][0], kSphere[level][1]);
        case PrimitiveMesh::Capsule:
            return Capsule(kCapsule[level][0], kCapsule[level][1]);
        case PrimitiveMesh::Cylinder:
            return Cylinder(kCylinder[level]);
        case PrimitiveMesh::Cone:
            return Cone(kCone[level]);
        case PrimitiveMesh::Plane:
            return Plane();
    }
    // Reached only by a value that matches none of the cases.
    return Box();
}

MeshData MeshGeometry::Box() {
    MeshData data;
    Builder b(data);
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = side;
            Vec3 u(0.0f);
            u[(axis + 1) % 3] = 0.5f;
            Vec3 v(0.0f);
            v[(axis + 2) % 3] = 0.5f;
            const Vec3 c = n * 0.5f;
            // Each face has four corners of its own, 24 in all, so that edges stay sharp. C++ does
            // not fix the order in which the four Add calls run; that can change the numbering,
            // but every index still reaches Quad as the right corner.
            b.Quad(b.Add(c - u - v, n), b.Add(c + u - v, n), b.Add(c + u + v, n), b.Add(c - u + v, n));
        }
    }
    return data;
}

MeshData MeshGeometry::Sphere(int segments, int rings) {
    MeshData data;
    Builder b(data);
    for (int i = 0; i <= rings; ++i) {
        const float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
        // The last column repeats the first one's position, closing the shape; hence a row holds
        // segments + 1 vertices.
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            const Vec3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.Add(d * 0.5f, d);
        }
    }
    const int row = segments + 1;
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            const auto at = [&](int r, int s) { return static_cast<std::uint16_t>(r * row + s); };
            b.Quad(at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return data;
}

MeshData MeshGeometry::Capsule(int segments, int capRings) {
    MeshData data;
    Builder b(data);
    const int row = segments + 1;
    // Rows from the top pole to the top equator, then from the bottom
    // equator to the bottom pole; the band between the equators is the shaft.
    const int rows = 2 * (capRings + 1);
    for (int r = 0; r < rows; ++r) {
        const bool top = r <= capRings;
        // The equator is made twice. With 4 cap rings, rows 0 to 4 take steps 0 to 4, and rows 5
        // to 9 take steps 4 to 8, so rows 4 and 5 share an angle and differ in their cap value.
        const int step = top ? r : r - 1;
        const float theta = 0.5f * kPi * static_cast<float>(step) / static_cast<float>(capRings);
        for (int j = 0; j <= segments; ++j) {
            const float phi = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            const Vec3 d(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            b.Add(d * 0.5f, d, top ? 1.0f : -1.0f);
        }
    }
    for (int r = 0; r + 1 < rows; ++r) {
        for (int j = 0; j < segments; ++j) {
            const auto at = [&](int rr, int s) { return static_cast<std::uint16_t>(rr * row + s); };
            b.Quad(at(r, j), at(r + 1, j), at(r + 1, j + 1), at(r, j + 1));
        }
    }
    return data;
}

MeshData MeshGeometry::Cylinder(int segments) {
    MeshData data;
    Builder b(data);
    // Each ring shares its vertices: the side smooth, the caps flat.
    const std::uint16_t sideStart = static_cast<std::uint16_t>(data.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        const Vec3 n = OnCircle(a, 1.0f, 0.0f);
        b.Add(OnCircle(a, 0.5f, -0.5f), n);
        b.Add(OnCircle(a, 0.5f, 0.5f), n);
    }
    for (int j = 0; j < segments; ++j) {
        // Side vertices were added in pairs, bottom then top, so column k starts at 2 * k.
        const auto at = [&](int k, int top) { return static_cast<std::uint16_t>(sideStart + 2 * k + top); };
        b.Quad(at(j, 0), at(j + 1, 0), at(j + 1, 1), at(j, 1));
    }
    for (float end : {-1.0f, 1.0f}) {
        const Vec3 n(0.0f, end, 0.0f);
        // The rim is added again because the flat end needs another normal than the side. Its
        // vertices follow the centre directly, and the last triangle wraps to the first rim
        // vertex: with 6 sides, 5 joins 0.
        const std::uint16_t centre = b.Add(Vec3(0.0f, 0.5f * end, 0.0f), n);
        for (int j = 0; j < segments; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
            b.Add(OnCircle(a, 0.5f, 0.5f * end), n);
        }
        for (int j = 0; j < segments; ++j) {
            b.Triangle(centre, static_cast<std::uint16_t>(centre + 1 + j),
                       static_cast<std::uint16_t>(centre + 1 + (j + 1) % segments));
        }
    }
    return data;
}

MeshData MeshGeometry::Cone(int segments) {
    MeshData data;
    Builder b(data);
    // The base ring is shared round the side; each face has its own tip so
    // the tip's normal leans the face's way. A cone of radius 0.5 and height
    // 1 leans its sides at (cos, 0.5, sin).
    const std::uint16_t ring = static_cast<std::uint16_t>(data.vertices.size());
    for (int j = 0; j <= segments; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        // The slope from rim to tip runs 0.5 inward and 1 up, and (-0.5, 1) times (1, 0.5) sums to
        // 0, so this normal stands square to the side.
        b.Add(OnCircle(a, 0.5f, -0.5f), OnCircle(a, 1.0f, 0.5f));
    }
    for (int j = 0; j < segments; ++j) {
        // The tip's normal is taken at the angle halfway between the face's two rim corners.
        const float mid = 2.0f * kPi * (static_cast<float>(j) + 0.5f) / static_cast<float>(segments);
        const std::uint16_t tip = b.Add(Vec3(0.0f, 0.5f, 0.0f), OnCircle(mid, 1.0f, 0.5f));
        b.Triangle(static_cast<std::uint16_t>(ring + j), static_cast<std::uint16_t>(ring + j + 1), tip);
    }
    const Vec3 down(0.0f, -1.0f, 0.0f);
    const std::uint16_t centre = b.Add(Vec3(0.0f, -0.5f, 0.0f), down);
    for (int j = 0; j < segments; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(segments);
        b.Add(OnCircle(a, 0.5f, -0.5f), down);
    }
    for (int j = 0; j < segments; ++j) {
        b.Triangle(centre, static_cast<std::uint16_t>(centre + 1 + j),
                   static_cast<std::uint16_t>(centre + 1 + (j + 1) % segments));
    }
    return data;
}

MeshData MeshGeometry::Plane() {
    MeshData data;
    Builder b(data);
    const Vec3 up(0.0f, 1.0f, 0.0f);
    b.Quad(b.Add(Vec3(-0.5f, 0.0f, -0.5f), up), b.Add(Vec3(0.5f, 0.0f, -0.5f), up),
           b.Add(Vec3(0.5f, 0.0f, 0.5f), up), b.Add(Vec3(-0.5f, 0.0f, 0.5f), up));
    return data;
}

}  // namespace platform
