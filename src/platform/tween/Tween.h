#pragma once

#include <functional>

#include "platform/core/Math.h"
#include "platform/tween/TweenHandle.h"

namespace platform {

class Component;
class GameObject;
class Graphic;
class Transform;
class Widget;

enum class TweenSpace { World, Local };

// Tweens of transforms, widgets and graphics. Each captures its start value
// when it is made, runs on its target's TweenRunner (so it ends with the
// target, see there) and gives back a handle. A duration of zero or less
// jumps to the end on the tween's first step. Moves, fades, rotations and
// values ease with OutQuad unless told otherwise.
class Tween {
public:
    // Swings the local scale about its rest value, first toward rest +
    // punch, in vibrato + 1 half swings shrinking to nothing, and ends on the
    // rest value exactly. elasticity in [0, 1] is how far the swings back go
    // past rest (0: never, 1: as far as the swings out).
    static TweenHandle PunchScale(Transform& target, Vec3 punch, float duration, int vibrato = 10,
                                  float elasticity = 1.0f);

    static TweenHandle Move(Transform& target, Vec3 to, float duration, TweenSpace space = TweenSpace::World);
    // One axis only (0 x, 1 y, 2 z); the other axes stay free for others to move.
    static TweenHandle MoveAxis(Transform& target, int axis, float to, float duration,
                                TweenSpace space = TweenSpace::World);
    static TweenHandle MoveX(Transform& target, float to, float duration,
                             TweenSpace space = TweenSpace::World) {
        return MoveAxis(target, 0, to, duration, space);
    }
    static TweenHandle MoveY(Transform& target, float to, float duration,
                             TweenSpace space = TweenSpace::World) {
        return MoveAxis(target, 1, to, duration, space);
    }
    static TweenHandle MoveZ(Transform& target, float to, float duration,
                             TweenSpace space = TweenSpace::World) {
        return MoveAxis(target, 2, to, duration, space);
    }
    // A widget's anchoredPosition, in canvas pixels.
    static TweenHandle MoveAnchored(Widget& target, Vec2 to, float duration);

    // The alpha of a Text's or an Image's colour.
    static TweenHandle Fade(Graphic& target, float to, float duration);

    // Jolts the local position about its start: about vibrato random offsets
    // a second (at least one), each axis within +-strength and shrinking
    // toward the end, and ends on the start exactly. The offsets are drawn
    // from the engine's Random when the shake is made.
    static TweenHandle ShakePosition(Transform& target, Vec3 strength, float duration, int vibrato = 10);

    // Turns by `degrees` (Euler, about the local axes) over `duration`, then
    // back over another `duration`, ending on the start rotation.
    static TweenHandle RotateBackAndForth(Transform& target, Vec3 degrees, float duration);

    // Any float: setter(from ... to), owned by `owner` (it ends with it).
    static TweenHandle Value(Component& owner, float from, float to, float duration,
                             std::function<void(float)> setter);

    // Every tween running on the object; with `complete`, they jump to their ends.
    static void KillAll(GameObject& target, bool complete = false);
};

}  // namespace platform
