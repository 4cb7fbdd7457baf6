#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class GameObject;
class Input;
}  // namespace platform

namespace game {

class GeneralManager;
class UIManager;

// Aim control: turns the shooter's view. Horizontal drags turn this object
// about its own up axis; the vertical angle, kept within +-50 degrees, is set
// on `playerBody`. A finger resting near the left, right or bottom edge keeps
// turning the view (and shows a direction cue). The drag sensitivity is
// halved while a gun is scoped (always from the base value, never compounded).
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

    // For scripted play (the headless player's "aim"): acts as a finger on
    // the engine's Input. Call it once per frame before the input snapshot
    // (between frames, or from a system's BeginFrame ordered before Input's). If no
    // pointer is down it puts one down at the centre of the screen; otherwise
    // it moves the pointer by at most aimStepMaxDegrees' worth of drag toward
    // the target's aim point (its first solid collider, else its position),
    // converted to pixels with the sensitivity and frame time in force, and
    // kept out of the edge zones. The next frame's input step then
    // turns the view, so the game's limits, sensitivity and recoil lock
    // apply. The finger is not moved while the view ignores drags (recoil,
    // not in Play). Answers whether the aim ray through the centre of the
    // main camera's view hits the target or one of its children now.
    bool AimStepToward(platform::GameObject& target);

    float Sensitivity() const { return _sensitivity; }
    float VerticalLookRotation() const { return _verticalLookRotation; }
    bool Shaking() const { return _shaking; }
    bool LookingAtTheBoss() const { return _lookAtTheOldMan; }
    bool FingerAtTheEdgeX() const { return _fingerAtTheEdgeX; }
    bool FingerAtTheEdgeY() const { return _fingerAtTheEdgeY; }

    // Degrees of turn per pixel of finger movement per second of frame time.
    float mouseSensitivity = 100.0f;
    platform::Ref<platform::GameObject> playerBody;
    // AimStepToward's bound on the view turn asked for in one step, degrees.
    float aimStepMaxDegrees = 6.0f;

private:
    bool InPlay() const;
    platform::Input* GetInput() const;
    void GetUserInputAndUpdate();
    float EdgeCheckPointerX(float x, float dx, float speed);
    float EdgeCheckPointerY(float y, float dy, float speed);
    void LookBro();
    platform::Routine ShakingRoutine();
    platform::Routine StopLookingRoutine();
    bool AimRayHits(platform::GameObject& target) const;

    platform::Ref<GeneralManager> _generalManager;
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
};

}  // namespace game
