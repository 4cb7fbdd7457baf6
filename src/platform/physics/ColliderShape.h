#pragma once

#include "platform/core/Math.h"

namespace platform {

// The solid a collider stands for, in its own frame (centred on the origin)
// and already scaled by its object's scale. Rays, overlaps and the physics
// world all read this one description, so a hit and a contact always agree.
struct ColliderShape {
    enum class Kind { Sphere, Capsule, Box };

    Kind kind = Kind::Sphere;
    float radius = 0.5f;       // sphere and capsule
    float halfSegment = 0.0f;  // capsule: half the distance between the centres of its end caps
    int axis = 1;              // capsule: 0 = x, 1 = y, 2 = z
    Vec3 halfExtents{0.5f};    // box

    static ColliderShape Sphere(float radius) {
        ColliderShape shape;
        shape.radius = radius;
        return shape;
    }
    // A capsule with no segment is a sphere, and is stored as one.
    static ColliderShape Capsule(float radius, float halfSegment, int axis) {
        ColliderShape shape = Sphere(radius);
        if (halfSegment > 0.0f) {
            shape.kind = Kind::Capsule;
            shape.halfSegment = halfSegment;
            shape.axis = axis;
        }
        return shape;
    }
    static ColliderShape Box(const Vec3& halfExtents) {
        ColliderShape shape;
        shape.kind = Kind::Box;
        shape.halfExtents = halfExtents;
        return shape;
    }
};

}  // namespace platform
