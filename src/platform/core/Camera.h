#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class FieldVisitor;

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length

    Vec3 At(float distance) const { return origin + direction * distance; }
};

// A view into the scene: vertical field of view in degrees, the aspect of the
// screen, and rays through points of the view. The main camera is the first
// active, enabled camera tagged "MainCamera".
class Camera : public Component {
public:
    FREEZESHOT_COMPONENT(Camera)

    void DescribeFields(FieldVisitor& fields) override;

    float FieldOfView() const { return fieldOfView; }
    void SetFieldOfView(float degrees) { fieldOfView = degrees; }
    float NearClip() const { return nearClip; }
    float FarClip() const { return farClip; }
    // Width over height of the screen the engine reports.
    float Aspect() const;

    // Viewport points run from (0, 0) at the bottom left to (1, 1) at the top right.
    Ray ViewportPointToRay(Vec2 viewport) const;
    // Screen points are pixels from the bottom left.
    Ray ScreenPointToRay(Vec2 screen) const;
    // Where a world point lands: x, y in the viewport, z its distance along the view.
    Vec3 WorldToViewportPoint(const Vec3& world) const;

    Mat4 ProjectionMatrix() const;
    // World to camera space, with the camera looking down +z (x right, y up).
    Mat4 ViewMatrix() const;

    static Camera* Main(Scene& scene);

    // Whether objects on `layer` (0..31) are drawn by this camera.
    bool SeesLayer(int layer) const {
        return layer >= 0 && layer < 32 && ((static_cast<unsigned>(cullingMask) >> layer) & 1u) != 0;
    }

    float fieldOfView = 60.0f;
    float nearClip = 0.1f;
    float farClip = 1000.0f;
    // Drawing only: cameras draw in ascending depth, later ones over earlier
    // ones. A camera that is not the first keeps the picture and clears only
    // depth, so a gun model's own view is laid over the world.
    int depth = 0;
    // One bit per layer (bit 31 is the sign); -1, every layer, by default.
    int cullingMask = -1;
};

}  // namespace platform
