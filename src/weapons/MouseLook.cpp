#include "weapons/MouseLook.h"

#include <algorithm>
#include <cmath>

#include "level/LevelState.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/tween/Tween.h"
#include "presentation/PlayerSettings.h"
#include "presentation/UIManager.h"
#include "progression/NumberText.h"

namespace game {

namespace {

// Turns `from` toward `to` by at most `maxDegrees`.
platform::Quat RotateTowards(const platform::Quat& from, const platform::Quat& to, float maxDegrees) {
    // A quaternion and its negative are the same rotation, so the absolute value picks the shorter
    // way round. The upper bound keeps rounding from pushing acos outside its domain.
    const float cosHalf = std::min(1.0f, std::abs(glm::dot(from, to)));
    const float angle = glm::degrees(2.0f * std::acos(cosHalf));
    if (angle <= maxDegrees || angle <= 0.0f) {
        return to;
    }
    // The fraction covers exactly maxDegrees of the arc: with 10 degrees to go and a limit of 2,
    // slerp runs at 0.2.
    return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

// Where AimStepToward aims: the middle of the target's first solid collider,
// or its own position when it has none.
platform::Vec3 AimPoint(platform::GameObject& target) {
    for (platform::Collider* collider : target.GetComponentsInChildren<platform::Collider>()) {
        if (collider->Enabled() && !collider->IsTrigger()) {
            // Center is relative to the collider's own object, so it has to pass through that
            // object's transform to become a world position.
            return collider->GetTransform().TransformPoint(collider->Center());
        }
    }
    return target.GetTransform().Position();
}

// Signed angle in degrees from `from` to `to` about `axis`, both flattened
// onto the plane of `axis`; positive turns toward the right.
float SignedAngleAbout(const platform::Vec3& from, const platform::Vec3& to, const platform::Vec3& axis) {
    // Removing the part along the axis leaves only the heading; this needs an axis of unit length.
    const platform::Vec3 a = from - axis * glm::dot(from, axis);
    const platform::Vec3 b = to - axis * glm::dot(to, axis);
    // A vector parallel to the axis has no heading, so the answer is no turn rather than an angle
    // made of rounding noise.
    if (glm::length(a) < 1e-6f || glm::length(b) < 1e-6f) {
        return 0.0f;
    }
    return glm::degrees(std::atan2(glm::dot(glm::cross(a, b), axis), glm::dot(a, b)));
}

float Elevation(const platform::Vec3& direction, const platform::Vec3& up) {
    // The dot product with a unit up vector is the sine of the elevation. The direction must not
    // be zero, since it is normalized here.
    return glm::degrees(std::asin(std::clamp(glm::dot(glm::normalize(direction), up), -1.0f, 1.0f)));
}

}  // namespace

void MouseLook::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("mouseSensitivity", mouseSensitivity);
    fields.Field("playerBody", playerBody);
    fields.Field("mouseAimScale", mouseAimScale);
    fields.Field("aimStepMaxDegrees", aimStepMaxDegrees);
    fields.Field("_sensitivity", _sensitivity);
    fields.Field("_verticalLookRotation", _verticalLookRotation);
    fields.Field("_shaking", _shaking);
    fields.Field("_lookAtTheOldMan", _lookAtTheOldMan);
    fields.Field("_fingerAtTheEdgeX", _fingerAtTheEdgeX);
    fields.Field("_fingerAtTheEdgeY", _fingerAtTheEdgeY);
    fields.Field("_scoped", _scoped);
}

void MouseLook::Awake() {
    const platform::Vec2 screen = GetEngine().ScreenSize();
    _screenWidth = screen.x;
    _screenHeight = screen.y;
    // Keeps the base value that scoping halves and restores. It overwrites whatever the scene gave
    // _sensitivity, so mouseSensitivity is the one to set.
    _sensitivity = mouseSensitivity;
}

void MouseLook::OnEnable() {
    _thisTransform = &GetGameObject();
}

void MouseLook::Start() {
    _generalManager = LevelState::Current();
    _uiManager = GetScene().FindObjectOfType<UIManager>();
    ApplyAimSettings(PlayerSettings::Load(GetPrefs(), GetLog()));
}

void MouseLook::ApplyAimSettings(const PlayerSettings& settings) {
    _aimSensitivity = settings.aimSensitivity;
    _scopedAimSensitivity = settings.scopedAimSensitivity;
    _invertY = settings.invertY;
}

bool MouseLook::InPlay() const {
    const LevelState* manager = _generalManager.Get();
    return manager != nullptr && manager->CurrentState() == GameState::Play;
}

platform::Input* MouseLook::GetInput() const {
    return GetEngine().GetSystem<platform::Input>();
}

float MouseLook::DegreesPerPixel(platform::PointerKind kind) const {
    return mouseSensitivity * kDragSeconds * (_scoped ? _scopedAimSensitivity : _aimSensitivity) *
           (kind == platform::PointerKind::Mouse ? mouseAimScale : 1.0f);
}

void MouseLook::Update() {
    if (!InPlay()) {
        return;
    }
    if (platform::Input* input = GetInput(); input != nullptr && !GetEngine().Paused()) {
        input->RequestPointerHold();
    }
    if (!_shaking) {
        GetUserInputAndUpdate();
    }
    if (_lookAtTheOldMan) {
        LookBro();
    }
}

void MouseLook::GetUserInputAndUpdate() {
    const platform::Input* input = GetInput();
    if (input == nullptr) {
        return;
    }
    float yaw = 0.0f;
    float rise = 0.0f;  // degrees up
    bool turned = false;
    // A mouse held in the window turns the view by its movement alone.
    const platform::Vec2 look = input->LookDelta();
    if (look != platform::Vec2(0.0f)) {
        const float perPixel = DegreesPerPixel(platform::PointerKind::Mouse);
        yaw += look.x * perPixel;
        rise += (UpLooksUp(platform::PointerKind::Mouse) ? look.y : -look.y) * perPixel;
        turned = true;
    }
    if (input->TouchCount() > 0) {
        const platform::Touch& touch = input->GetTouch(0);
        GetLog().Debug(NumberText::Shortest(touch.deltaPosition.x));
        const float h = EdgeCheckPointerX(touch.position.x, touch.deltaPosition.x, kEdgeSpeed);
        const float v = EdgeCheckPointerY(touch.position.y, touch.deltaPosition.y, kEdgeSpeed);
        // A finger resting in an edge zone turns the view every frame;
        // elsewhere only a moving finger does.
        if (_fingerAtTheEdgeX || _fingerAtTheEdgeY || touch.phase == platform::TouchPhase::Moved) {
            // A drag's pixels turn by a fixed angle each; an edge zone's
            // speed is per second of frame time. An edge zone goes on as the
            // pointer would, the player's inversion aside.
            const float perPixel = DegreesPerPixel(touch.kind);
            const float edgeSeconds = GetTime().DeltaTime() / kDragSeconds;
            const bool natural = touch.kind == platform::PointerKind::Mouse;
            yaw += h * perPixel * (_fingerAtTheEdgeX ? edgeSeconds : 1.0f);
            rise += _fingerAtTheEdgeY ? (natural ? v : -v) * perPixel * edgeSeconds
                                      : (UpLooksUp(touch.kind) ? v : -v) * perPixel;
            turned = true;
        }
    } else if (UIManager* ui = _uiManager.Get(); ui != nullptr && (_fingerAtTheEdgeX || _fingerAtTheEdgeY)) {
        // A finger lifted in an edge zone takes its arrow with it.
        EdgeCheckPointerX(_screenWidth * 0.5f, 0.0f, 0.0f);
        EdgeCheckPointerY(_screenHeight * 0.5f, 0.0f, 0.0f);
    }
    if (!turned) {
        return;
    }
    if (platform::GameObject* self = _thisTransform.Get()) {
        self->GetTransform().RotateAboutUp(yaw);
    }
    _verticalLookRotation += rise;
    _verticalLookRotation = std::clamp(_verticalLookRotation, -kVerticalLimit, kVerticalLimit);
    if (platform::GameObject* body = playerBody.Get()) {
        body->GetTransform().SetLocalEulerAngles({-_verticalLookRotation, 0.0f, 0.0f});
    }
}

bool MouseLook::UpLooksUp(platform::PointerKind kind) const {
    // A finger drags the picture (up looks down); a mouse moves the view.
    return (kind == platform::PointerKind::Mouse) != _invertY;
}

float MouseLook::EdgeCheckPointerX(float x, float dx, float speed) {
    const float edge = _screenWidth / 11.0f;
    UIManager* ui = _uiManager.Get();
    if (x <= edge) {
        _fingerAtTheEdgeX = true;
        if (ui != nullptr) {
            ui->OpenMoveLeftUI();
        }
        return -speed;
    }
    if (x >= _screenWidth - edge) {
        _fingerAtTheEdgeX = true;
        if (ui != nullptr) {
            ui->OpenMoveRightUI();
        }
        return speed;
    }
    // The arrow goes when the finger leaves the zone, not on every frame.
    if (_fingerAtTheEdgeX && ui != nullptr) {
        ui->CloseMoveHorizontalUI();
    }
    _fingerAtTheEdgeX = false;
    return dx;
}

float MouseLook::EdgeCheckPointerY(float y, float dy, float speed) {
    UIManager* ui = _uiManager.Get();
    // There is no top zone: the top of the screen holds the level's panels.
    if (y <= _screenHeight / 10.0f) {
        if (ui != nullptr) {
            ui->OpenMoveBottomUI();
        }
        _fingerAtTheEdgeY = true;
        return -speed;
    }
    if (_fingerAtTheEdgeY && ui != nullptr) {
        ui->CloseMoveVerticalUI();
    }
    _fingerAtTheEdgeY = false;
    return dy;
}

void MouseLook::LookBro() {
    platform::Transform& self = GetTransform();
    const platform::Vec3 toBoss = _bossPosition - self.Position();
    if (glm::length(toBoss) < 1e-6f) {
        return;
    }
    const platform::Quat wanted = platform::LookRotation(glm::normalize(toBoss));
    // Scaling by frame time caps the turn at about 40 degrees over the one second it lasts, so a
    // boss further round than that is not fully faced.
    self.SetRotation(RotateTowards(self.Rotation(), wanted, kBossTurnSpeed * GetTime().DeltaTime()));
}

void MouseLook::ChangeToScopeSensitivity() {
    mouseSensitivity = _sensitivity * 0.5f;
    _scoped = true;
}

void MouseLook::ResetSensitivity() {
    mouseSensitivity = _sensitivity;
    _scoped = false;
}

void MouseLook::ShakeCamera(const platform::Vec3& strength, float shakeDuration) {
    StartRoutine(ShakingRoutine());
    if (platform::GameObject* self = _thisTransform.Get()) {
        platform::Tween::RotateBackAndForth(self->GetTransform(), strength, shakeDuration);
    }
}

platform::Routine MouseLook::ShakingRoutine() {
    _shaking = true;
    // Fixed: the lock does not follow the kick's duration.
    co_await platform::WaitForSeconds{1.0};
    _shaking = false;
}

void MouseLook::LookAtTheBoss(const platform::Vec3& bossPos) {
    _bossPosition = bossPos;
    _lookAtTheOldMan = true;
    StartRoutine(StopLookingRoutine());
}

platform::Routine MouseLook::StopLookingRoutine() {
    co_await platform::WaitForSeconds{1.0};
    _lookAtTheOldMan = false;
}

bool MouseLook::AimRayHits(platform::GameObject& target) const {
    platform::Camera* camera = platform::Camera::Main(GetScene());
    if (camera == nullptr) {
        return false;
    }
    platform::RaycastHit hit;
    if (!platform::Physics::Raycast(GetScene(), camera->ViewportPointToRay({0.5f, 0.5f}), hit) ||
        hit.gameObject == nullptr) {
        return false;
    }
    return hit.gameObject->GetTransform().IsChildOf(target.GetTransform());
}

MouseLook::AimStep MouseLook::AimStepToward(platform::GameObject& target, platform::PointerKind kind,
                                            const platform::Vec3& offset) const {
    AimStep step;
    platform::Camera* camera = platform::Camera::Main(GetScene());
    const std::optional<platform::Ray> ray =
        camera != nullptr ? std::optional(camera->ViewportPointToRay({0.5f, 0.5f})) : std::nullopt;
    const platform::Vec3 toTarget = ray ? AimPoint(target) + offset - ray->origin : platform::Vec3(0.0f);
    const platform::Vec3 up = GetTransform().Up();
    const bool measurable = ray && glm::length(toTarget) >= 1e-6f;
    float yaw = measurable ? SignedAngleAbout(ray->direction, toTarget, up) : 0.0f;
    float rise = measurable ? Elevation(toTarget, up) - Elevation(ray->direction, up) : 0.0f;
    const float turn = std::hypot(yaw, rise);
    step.turnLeft = turn;
    step.onTarget = AimRayHits(target);
    const platform::Input* input = GetInput();
    // Off the target's middle, the view goes on to the point asked for.
    if ((step.onTarget && offset == platform::Vec3(0.0f)) || input == nullptr) {
        return step;
    }
    if (!input->PointerIsDown()) {
        step.press = true;
        step.pointerTo = platform::Vec2(_screenWidth, _screenHeight) * 0.5f;
        if (kind == platform::PointerKind::Mouse) {
            step.pointerTo = glm::floor(*step.pointerTo);
        }
        return step;
    }
    // A finger moved while drags are ignored would only drift toward the
    // edge zones; a player waits for the kick to settle.
    if (!InPlay() || _shaking || !measurable) {
        return step;
    }
    if (turn > aimStepMaxDegrees && turn > 0.0f) {
        yaw *= aimStepMaxDegrees / turn;
        rise *= aimStepMaxDegrees / turn;
    }
    // The input step turns h * perPixel degrees right and raises the
    // vertical angle by v * perPixel where up looks up (a mouse), lowers it
    // where up looks down (a finger).
    const float perPixel = DegreesPerPixel(kind);
    if (perPixel <= 0.0f) {
        return step;
    }
    const bool upLooksUp = UpLooksUp(kind);
    platform::Vec2 delta(yaw / perPixel, (upLooksUp ? rise : -rise) / perPixel);
    platform::Vec2 low(_screenWidth / 11.0f + 1.0f, _screenHeight / 10.0f + 1.0f);
    platform::Vec2 high(_screenWidth - _screenWidth / 11.0f - 1.0f, _screenHeight);
    if (kind == platform::PointerKind::Mouse) {
        // A mouse moves by whole counts: nearly there, it moves by one.
        delta = glm::round(delta);
        if (delta == platform::Vec2(0.0f)) {
            const bool across = std::abs(yaw) >= std::abs(rise);
            delta = across ? platform::Vec2(yaw > 0.0f ? 1.0f : -1.0f, 0.0f)
                           : platform::Vec2(0.0f, (rise > 0.0f) == upLooksUp ? 1.0f : -1.0f);
        }
        low = glm::ceil(low);
        high = glm::floor(high);
    }
    // Stay out of the edge zones, where the view turns on its own.
    step.pointerTo = glm::clamp(input->FedPointerPosition() + delta, low, high);
    return step;
}

void MouseLook::AimStep::FeedTo(platform::Input& input, platform::PointerKind kind) const {
    if (!pointerTo) {
        return;
    }
    if (press) {
        input.PointerDown(*pointerTo, kind);
    } else {
        input.PointerMove(*pointerTo);
    }
}

platform::Vec3 MouseLook::ViewForward() const {
    const platform::Camera* camera = platform::Camera::Main(GetScene());
    return camera != nullptr ? camera->GetTransform().Forward() : GetTransform().Forward();
}

float MouseLook::ViewYaw() const {
    const platform::Vec3 forward = ViewForward();
    return glm::degrees(std::atan2(-forward.x, -forward.z));
}

float MouseLook::ViewPitch() const {
    return Elevation(ViewForward(), platform::Vec3(0.0f, 1.0f, 0.0f));
}

}  // namespace game
