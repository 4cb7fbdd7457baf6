#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavMeshBox.h"

namespace platform {

// One box of a map's navigation geometry, laid out in its object's local space
// (the object's world position, rotation and scale place it). A walkable box
// offers its top to walk on (a box of no height is a floor plate); an obstacle
// box is solid: nothing inside its footprint is walkable from just under its
// bottom to its top, so the floor it stands on is cut away and its top is not a
// platform, while a beam hung higher than an agent leaves the floor under it
// open. The surface reads its sources only when it builds, so a source moved
// later needs a rebuild (NavMeshSurface::Build).
class NavMeshSource : public Component {
public:
    FREEZESHOT_COMPONENT(NavMeshSource)

    enum class Kind { Walkable, Obstacle };

    Kind kind = Kind::Walkable;
    Vec3 center{0.0f};
    Vec3 size{1.0f};

    void DescribeFields(FieldVisitor& fields) override;

    // The box as the builder takes it, posed by the object's transform now.
    NavMeshBox WorldBox() const;
};

}  // namespace platform
