/*
 * Answers ray, overlap and volume questions about one sphere, capsule or box centred on the origin
 * of its own frame. Raycast chooses a routine by kind; the routine finds the first entry at any
 * distance, and Raycast then applies the limit and fills the outputs only on a hit. Ray directions
 * must be unit length, because the ball test leaves out the quadratic's leading term and the
 * results are used as distances. Spheres and capsules share the overlap test, a sphere being a
 * segment of no length.
 */
#include "platform/physics/ShapeGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace platform {
namespace {

// Entry of a ray into a ball; false when the origin is inside or the ball is behind.
bool RaySphere(const Vec3& origin, const Vec3& direction, const Vec3& center, float radius, float& distance,
               Vec3& normal) {
    const Vec3 m = origin - center;
    // Squared distance to the centre less the squared radius: zero or below means on the surface
    // or inside.
    const float c = glm::dot(m, m) - radius * radius;
    if (c <= 0.0f) {
        return false;
    }
    const float b = glm::dot(m, direction);
    // From outside, a ray that does not head toward the centre cannot reach the ball.
    if (b >= 0.0f) {
        return false;
    }
    const float discriminant = b * b - c;
    if (discriminant < 0.0f) {
        return false;
    }
    // From (0, 0, -5) along +z at a ball of radius 1 around the origin, b is -5, c is 24 and the
    // discriminant 1, so the entry is at 4. The floor absorbs rounding just off the surface.
    distance = std::max(0.0f, -b - std::sqrt(discriminant));
    normal = (m + direction * distance) / radius;
    return true;
}

bool RayCapsule(const ColliderShape& shape, const Vec3& origin, const Vec3& direction, float& distance,
                Vec3& normal) {
    const Vec3 axis = ShapeGeometry::Axis(shape);
    const float r = shape.radius;
    const float h = shape.halfSegment;
    const Vec3 nearest = ShapeGeometry::ClosestOnSegment(shape, origin);
    if (glm::dot(origin - nearest, origin - nearest) <= r * r) {
        return false;
    }
    // Outside the capsule means outside each of its parts, so the first entry
    // into the capsule is the first entry into any part: the side of the
    // cylinder (between the cap centres) or either end ball.
    bool found = false;
    float best = 0.0f;
    Vec3 bestNormal{0.0f};
    // Removing the part along the axis leaves a ray against a circle. Its direction is no longer
    // unit length, so the quadratic keeps its leading term, and t still measures distance along
    // the full ray.
    const Vec3 sideDirection = direction - axis * glm::dot(direction, axis);
    const Vec3 sideOrigin = origin - axis * glm::dot(origin, axis);
    const float a = glm::dot(sideDirection, sideDirection);
    // A ray parallel to the axis cannot enter through the side, and dividing by a would blow up;
    // the end balls decide.
    if (a > 1e-12f) {
        const float b = glm::dot(sideOrigin, sideDirection);
        const float c = glm::dot(sideOrigin, sideOrigin) - r * r;
        const float discriminant = b * b - a * c;
        if (discriminant >= 0.0f) {
            const float t = (-b - std::sqrt(discriminant)) / a;
            const float along = glm::dot(origin + direction * t, axis);
            // The quadratic describes an endless cylinder, so an entry beyond the cap centres is
            // left to the end balls.
            if (t >= 0.0f && std::abs(along) <= h) {
                found = true;
                best = t;
                const Vec3 point = origin + direction * t;
                bestNormal = (point - axis * along) / r;
            }
        }
    }
    for (const float end : {-h, h}) {
        float t;
        Vec3 n;
        // The order of the tests matters: t and n have no value until RaySphere succeeds.
        if (RaySphere(origin, direction, axis * end, r, t, n) && (!found || t < best)) {
            found = true;
            best = t;
            bestNormal = n;
        }
    }
    if (found) {
        distance = best;
        normal = bestNormal;
    }
    return found;
}

bool RayBox(const Vec3& halfExtents, const Vec3& origin, const Vec3& direction, float& distance,
            Vec3& normal) {
    if (std::abs(origin.x) <= halfExtents.x && std::abs(origin.y) <= halfExtents.y &&
        std::abs(origin.z) <= halfExtents.z) {
        return false;
    }
    // The ray is inside the box while it is between all three pairs of faces: from the latest
    // entry to the earliest exit. From (-3, 0.5, 0) along +x at half extents of 1, the x pair
    // gives 2 to 4 and the others set no limit, so the hit is at 2 with normal -x.
    float enter = -std::numeric_limits<float>::infinity();
    float leave = std::numeric_limits<float>::infinity();
    int enterAxis = -1;
    for (int i = 0; i < 3; ++i) {
        const float o = origin[i];
        const float d = direction[i];
        const float e = halfExtents[i];
        // A ray parallel to a pair of faces misses if it starts outside them; otherwise that pair
        // sets no limit.
        if (std::abs(d) < 1e-12f) {
            if (std::abs(o) > e) {
                return false;
            }
            continue;
        }
        float t0 = (-e - o) / d;
        float t1 = (e - o) / d;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        // On a tie at an edge or corner the earlier axis stays, so the normal names a single face.
        if (t0 > enter) {
            enter = t0;
            enterAxis = i;
        }
        leave = std::min(leave, t1);
    }
    // The cases are a direction with no usable axis, a ray that leaves one pair before entering
    // another, and a box behind the origin.
    if (enterAxis < 0 || enter > leave || enter < 0.0f) {
        return false;
    }
    distance = enter;
    normal = Vec3(0.0f);
    normal[enterAxis] = direction[enterAxis] > 0.0f ? -1.0f : 1.0f;
    return true;
}

}  // namespace

Vec3 ShapeGeometry::Axis(const ColliderShape& shape) {
    Vec3 axis(0.0f);
    // An index out of range is pulled to the nearest axis, so 5 means z, and the write stays
    // inside the vector.
    axis[std::clamp(shape.axis, 0, 2)] = 1.0f;
    return axis;
}

Vec3 ShapeGeometry::ClosestOnSegment(const ColliderShape& shape, const Vec3& point) {
    if (shape.kind != ColliderShape::Kind::Capsule) {
        return Vec3(0.0f);
    }
    const Vec3 axis = Axis(shape);
    return axis * std::clamp(glm::dot(point, axis), -shape.halfSegment, shape.halfSegment);
}

bool ShapeGeometry::Raycast(const ColliderShape& shape, const Vec3& origin, const Vec3& direction,
                            float maxDistance, float& distance, Vec3& normal) {
    float t = 0.0f;
    Vec3 n{0.0f};
    bool hit = false;
    switch (shape.kind) {
        case ColliderShape::Kind::Sphere:
            hit = RaySphere(origin, direction, Vec3(0.0f), shape.radius, t, n);
            break;
        case ColliderShape::Kind::Capsule:
            hit = RayCapsule(shape, origin, direction, t, n);
            break;
        case ColliderShape::Kind::Box:
            hit = RayBox(shape.halfExtents, origin, direction, t, n);
            break;
    }
    // A hit exactly at maxDistance still counts.
    if (!hit || t > maxDistance) {
        return false;
    }
    distance = t;
    normal = n;
    return true;
}

bool ShapeGeometry::OverlapsSphere(const ColliderShape& shape, const Vec3& center, float radius) {
    switch (shape.kind) {
        case ColliderShape::Kind::Sphere:
        case ColliderShape::Kind::Capsule: {
            const Vec3 gap = center - ClosestOnSegment(shape, center);
            const float reach = shape.radius + radius;
            // Comparing squares avoids a root, and equality makes touching count.
            return glm::dot(gap, gap) <= reach * reach;
        }
        case ColliderShape::Kind::Box: {
            // A centre inside the box is its own nearest point, so the gap is zero and the balls
            // overlap.
            const Vec3 nearest = glm::clamp(center, -shape.halfExtents, shape.halfExtents);
            const Vec3 gap = center - nearest;
            return glm::dot(gap, gap) <= radius * radius;
        }
    }
    return false;
}

float ShapeGeometry::Volume(const ColliderShape& shape) {
    constexpr float pi = std::numbers::pi_v<float>;
    const float r = shape.radius;
    switch (shape.kind) {
        case ColliderShape::Kind::Sphere:
            return 4.0f / 3.0f * pi * r * r * r;
        case ColliderShape::Kind::Capsule:
            // The two end caps make one full ball, and the cylinder between them is twice
            // halfSegment long.
            return 4.0f / 3.0f * pi * r * r * r + pi * r * r * 2.0f * shape.halfSegment;
        case ColliderShape::Kind::Box:
            return 8.0f * shape.halfExtents.x * shape.halfExtents.y * shape.halfExtents.z;
    }
    return 0.0f;
}

}  // namespace platform
