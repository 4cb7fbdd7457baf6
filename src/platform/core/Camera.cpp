#include "platform/core/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"

namespace platform {

void Camera::DescribeFields(FieldVisitor& fields) {
    fields.Field("fieldOfView", fieldOfView);
    fields.Field("nearClip", nearClip);
    fields.Field("farClip", farClip);
    fields.Field("depth", depth);
    fields.Field("cullingMask", cullingMask);
}

float Camera::Aspect() const {
    const Vec2 screen = GetEngine().ScreenSize();
    return screen.y > 0.0f ? screen.x / screen.y : 1.0f;
}

Ray Camera::ViewportPointToRay(Vec2 viewport) const {
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    const float x = (viewport.x * 2.0f - 1.0f) * tanHalf * Aspect();
    const float y = (viewport.y * 2.0f - 1.0f) * tanHalf;
    const Transform& t = GetTransform();
    const Quat rotation = t.Rotation();
    const Vec3 direction = glm::normalize(rotation * Vec3(x, y, 1.0f));
    return Ray{t.Position(), direction};
}

Ray Camera::ScreenPointToRay(Vec2 screen) const {
    const Vec2 size = GetEngine().ScreenSize();
    return ViewportPointToRay(
        Vec2(size.x > 0 ? screen.x / size.x : 0.5f, size.y > 0 ? screen.y / size.y : 0.5f));
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
    const Transform& t = GetTransform();
    const Vec3 local = glm::inverse(t.Rotation()) * (world - t.Position());
    const float tanHalf = std::tan(glm::radians(fieldOfView) * 0.5f);
    if (std::abs(local.z) < 1e-6f) {
        return {0.5f, 0.5f, 0.0f};
    }
    const float x = local.x / (local.z * tanHalf * Aspect());
    const float y = local.y / (local.z * tanHalf);
    return {(x + 1.0f) * 0.5f, (y + 1.0f) * 0.5f, local.z};
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    return glm::mat4_cast(glm::inverse(t.Rotation())) * glm::translate(Mat4(1.0f), -t.Position());
}

Mat4 Camera::ProjectionMatrix() const {
    // The view looks down +z; OpenGL's clip space looks down -z, so flip z.
    return glm::perspective(glm::radians(fieldOfView), Aspect(), nearClip, farClip) *
           glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
}

Camera* Camera::Main(Scene& scene) {
    for (GameObject* object : scene.FindAllWithTag("MainCamera")) {
        if (Camera* camera = object->GetComponent<Camera>(); camera != nullptr && camera->Enabled()) {
            return camera;
        }
    }
    return nullptr;
}

}  // namespace platform
