#pragma once

#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "platform/input/Input.h"

namespace platform {
class GameObject;
}  // namespace platform

namespace game {

class LevelState;
class UIManager;
struct PlayerSettings;

// Aim control: turns the shooter's view. Horizontal drags turn this object
// about its own up axis; the vertical angle, kept within +-50 degrees, is set
// on `playerBody`. A finger resting near the left, right or bottom edge keeps
// turning the view (and shows a direction cue). The drag sensitivity is
// halved while a gun is scoped (always from the base value, never compounded).
//
// A finger drags the picture: up looks down. A mouse moves the view as on a
// desktop: up looks up. Both turn right when moved right. While the level
// is in play (and not paused) it asks the window to hold the pointer in, so
// a mouse turns the view by its movement alone (Input's LookDelta), button
// or not; its button, held, scopes in, as a finger's press does.
//
// A drag turns the view by mouseSensitivity / 60 degrees per pixel, whatever
// the frame rate: the pixels a drag reports are already one frame's
// movement, so scaling them by the frame time as well would turn the view
// twice as far at 60 fps as at 120. (That is the turn a frame time of 1/60 s
// gave, so at the rate the game asks for nothing changes.) An edge zone is a
// rate per second and keeps the frame time. A mouse moves in counts that
// cover many more pixels than a finger for the same aim, so its movement
// (edge zones included) is scaled down by mouseAimScale. The player's aim
// sensitivity (the scoped one while a gun is scoped) multiplies both, and
// an inverted vertical aim swaps what up does for either (an edge zone
// keeps the direction of the pointer that rests in it).
// After each shot the recoil kick runs and drags are ignored for one second;
// LookAtTheBoss turns the view toward the boss for one second.
//
// It acts only while the level is in Play. Main thread only.
class MouseLook : public platform::Component {
public:
    FREEZESHOT_COMPONENT(MouseLook)

    static constexpr float kVerticalLimit = 50.0f;
    // Degrees per second of the turn toward the boss.
    static constexpr float kBossTurnSpeed = 40.0f;
    // The pixel movement an edge zone stands for, every frame.
    static constexpr float kEdgeSpeed = 7.5f;
    // The frame time one pixel of drag is turned with, at any frame rate.
    static constexpr float kDragSeconds = 1.0f / 60.0f;

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;

    // Guns: scope up (base x 0.5) and scope down or put away (base).
    void ChangeToScopeSensitivity();
    void ResetSensitivity();
    // The red-light hook; leaves the sensitivity as it is.
    void IncreaseSensitivity() {}
    // Recoil kick: adds `strength` (Euler degrees about the local axes) over
    // `shakeDuration` seconds and plays it back; drags are ignored for one
    // second whatever the duration.
    void ShakeCamera(const platform::Vec3& strength, float shakeDuration);
    // Turns toward `bossPos` for one second at kBossTurnSpeed; drags go on.
    void LookAtTheBoss(const platform::Vec3& bossPos);
    // The player's aim sensitivities and vertical inversion; read from the
    // saved settings before the first frame, and again when they change.
    void ApplyAimSettings(const PlayerSettings& settings);

    // One step of scripted aiming (the script player's "aim"), as a finger
    // or a mouse of `kind` would make it: where the pointer should go next.
    // It reads the engine's Input but feeds nothing; the caller feeds the
    // step before the next input snapshot, so the next input step turns the
    // view and the game's limits, sensitivity and recoil lock apply.
    struct AimStep {
        bool onTarget = false;  // the aim ray through the centre of the view hits it now
        bool press = false;     // no pointer is down: put one down at pointerTo
        std::optional<platform::Vec2> pointerTo;
        float turnLeft = 0.0f;  // degrees between the view and the aim point, before this step
        // Feeds the step straight into Input, as a pointer of `kind`.
        void FeedTo(platform::Input& input, platform::PointerKind kind) const;
    };
    // With no pointer down, a press at the centre of the screen. Otherwise a
    // move of at most aimStepMaxDegrees' worth of drag toward the target's
    // aim point (its first solid collider, else its position), converted to
    // pixels with the sensitivity in force and kept out of the edge zones; a
    // mouse moves in whole counts, at least one. No move while the view
    // ignores drags (recoil, not in Play). On target when the aim ray hits
    // the target or one of its children. `offset` (world units) moves the
    // aim point off the target, as an unsteady hand would.
    AimStep AimStepToward(platform::GameObject& target, platform::PointerKind kind,
                          const platform::Vec3& offset = platform::Vec3(0.0f)) const;

    // The main camera's heading in degrees (0 looking down -z, the course
    // from the tower; positive as a turn about up is) and elevation
    // (degrees, positive up): what a tool checks aiming by.
    float ViewYaw() const;
    float ViewPitch() const;

    float Sensitivity() const { return _sensitivity; }
    bool Scoped() const { return _scoped; }
    float VerticalLookRotation() const { return _verticalLookRotation; }
    bool Shaking() const { return _shaking; }
    bool LookingAtTheBoss() const { return _lookAtTheOldMan; }
    bool FingerAtTheEdgeX() const { return _fingerAtTheEdgeX; }
    bool FingerAtTheEdgeY() const { return _fingerAtTheEdgeY; }

    // Degrees of turn per pixel of finger movement, times kDragSeconds.
    float mouseSensitivity = 100.0f;
    // A mouse count's share of a finger's pixel: one count turns the view
    // mouseSensitivity x kDragSeconds x mouseAimScale degrees (0.05 unscoped,
    // 0.025 scoped, under two screen pixels at 1280x720 through the
    // narrowest scope a map starts with).
    float mouseAimScale = 0.03f;
    platform::Ref<platform::GameObject> playerBody;
    // AimStepToward's bound on the view turn asked for in one step, degrees.
    float aimStepMaxDegrees = 6.0f;

private:
    bool InPlay() const;
    platform::Input* GetInput() const;
    float DegreesPerPixel(platform::PointerKind kind) const;
    // Whether moving `kind` up raises the view, the player's inversion applied.
    bool UpLooksUp(platform::PointerKind kind) const;
    // The main camera's view direction (this object's, without a camera).
    platform::Vec3 ViewForward() const;
    void GetUserInputAndUpdate();
    float EdgeCheckPointerX(float x, float dx, float speed);
    float EdgeCheckPointerY(float y, float dy, float speed);
    void LookBro();
    platform::Routine ShakingRoutine();
    platform::Routine StopLookingRoutine();
    bool AimRayHits(platform::GameObject& target) const;

    platform::Ref<LevelState> _generalManager;
    platform::Ref<UIManager> _uiManager;
    platform::Ref<platform::GameObject> _thisTransform;
    platform::Vec3 _bossPosition{0.0f};
    float _sensitivity = 100.0f;
    float _verticalLookRotation = 0.0f;
    float _screenWidth = 0.0f;
    float _screenHeight = 0.0f;
    bool _shaking = false;
    bool _lookAtTheOldMan = false;
    bool _fingerAtTheEdgeX = false;
    bool _fingerAtTheEdgeY = false;
    float _aimSensitivity = 1.0f;
    float _scopedAimSensitivity = 1.0f;
    bool _scoped = false;
    bool _invertY = false;
};

}  // namespace game
