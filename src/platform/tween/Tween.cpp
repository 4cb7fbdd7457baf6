#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/tween/TweenRunner.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Widget.h"

namespace platform {
namespace {

template <class T>
T Lerp(const T& from, const T& to, float t) {
    return from + (to - from) * t;
}

TweenHandle StartOn(GameObject& object, TweenRunner::Params params) {
    TweenRunner* runner = TweenRunner::For(object);
    return runner != nullptr ? runner->Begin(std::move(params)) : TweenHandle();
}

// The runner of an object, after completing its tweens of `kind`, so the
// caller reads the rest value only once they have put it back.
TweenRunner* RunnerForKind(GameObject& object, TweenRunner::Kind kind) {
    TweenRunner* runner = TweenRunner::For(object);
    if (runner != nullptr) {
        runner->CompleteKind(kind);
    }
    return runner;
}

}  // namespace

TweenHandle Tween::PunchScale(Transform& target, Vec3 punch, float duration, int vibrato, float elasticity) {
    TweenRunner* runner = RunnerForKind(target.GetGameObject(), TweenRunner::Kind::PunchScale);
    if (runner == nullptr) {
        return {};
    }
    const Vec3 rest = target.LocalScale();
    const float halfSwings = static_cast<float>(std::max(vibrato, 0) + 1);
    const float back = std::clamp(elasticity, 0.0f, 1.0f);
    TweenRunner::Params params;
    params.kind = TweenRunner::Kind::PunchScale;
    params.duration = duration;
    params.apply = [&target, rest, punch, halfSwings, back](float progress, Ease) {
        if (progress >= 1.0f) {
            target.SetLocalScale(rest);
            return;
        }
        float swing = std::sin(std::numbers::pi_v<float> * halfSwings * progress);
        if (swing < 0.0f) {
            swing *= back;
        }
        target.SetLocalScale(rest + punch * ((1.0f - progress) * swing));
    };
    return runner->Begin(std::move(params));
}

TweenHandle Tween::Move(Transform& target, Vec3 to, float duration, TweenSpace space) {
    const bool local = space == TweenSpace::Local;
    const Vec3 from = local ? target.LocalPosition() : target.Position();
    TweenRunner::Params params;
    params.duration = duration;
    params.apply = [&target, from, to, local](float progress, Ease ease) {
        const Vec3 at = progress >= 1.0f ? to : Lerp(from, to, ApplyEase(ease, progress));
        if (local) {
            target.SetLocalPosition(at);
        } else {
            target.SetPosition(at);
        }
    };
    return StartOn(target.GetGameObject(), std::move(params));
}

TweenHandle Tween::MoveAxis(Transform& target, int axis, float to, float duration, TweenSpace space) {
    if (axis < 0 || axis > 2) {
        return {};
    }
    const bool local = space == TweenSpace::Local;
    const float from = (local ? target.LocalPosition() : target.Position())[axis];
    TweenRunner::Params params;
    params.duration = duration;
    params.apply = [&target, axis, from, to, local](float progress, Ease ease) {
        Vec3 at = local ? target.LocalPosition() : target.Position();
        at[axis] = progress >= 1.0f ? to : Lerp(from, to, ApplyEase(ease, progress));
        if (local) {
            target.SetLocalPosition(at);
        } else {
            target.SetPosition(at);
        }
    };
    return StartOn(target.GetGameObject(), std::move(params));
}

TweenHandle Tween::MoveAnchored(Widget& target, Vec2 to, float duration) {
    const Vec2 from = target.anchoredPosition;
    TweenRunner::Params params;
    params.watched = Ref<Component>(&target);
    params.duration = duration;
    // The runner checks the widget is alive before every call.
    params.apply = [widget = &target, from, to](float progress, Ease ease) {
        widget->SetAnchoredPosition(progress >= 1.0f ? to : Lerp(from, to, ApplyEase(ease, progress)));
    };
    return StartOn(target.GetGameObject(), std::move(params));
}

TweenHandle Tween::Fade(Graphic& target, float to, float duration) {
    const float from = target.Alpha();
    TweenRunner::Params params;
    params.watched = Ref<Component>(&target);
    params.duration = duration;
    params.apply = [graphic = &target, from, to](float progress, Ease ease) {
        graphic->SetAlpha(progress >= 1.0f ? to : Lerp(from, to, ApplyEase(ease, progress)));
    };
    return StartOn(target.GetGameObject(), std::move(params));
}

TweenHandle Tween::ShakePosition(Transform& target, Vec3 strength, float duration, int vibrato) {
    TweenRunner* runner = RunnerForKind(target.GetGameObject(), TweenRunner::Kind::ShakePosition);
    if (runner == nullptr) {
        return {};
    }
    const Vec3 start = target.LocalPosition();
    // Segments between offsets; the first and last offsets are the start
    // itself, so at least two segments give at least one jolt.
    const int segments =
        std::max(2, static_cast<int>(std::lround(static_cast<double>(std::max(vibrato, 0)) * duration)));
    Random& random = target.GetGameObject().GetScene().GetEngine().GetRandom();
    std::vector<Vec3> offsets(static_cast<size_t>(segments) + 1, Vec3(0.0f));
    for (int k = 1; k < segments; ++k) {
        const float fade = 1.0f - static_cast<float>(k) / static_cast<float>(segments);
        Vec3& offset = offsets[static_cast<size_t>(k)];
        // One draw per axis, x then y then z, so a seed gives one shake.
        for (int axis = 0; axis < 3; ++axis) {
            offset[axis] = random.Range(-1.0f, 1.0f) * strength[axis] * fade;
        }
    }
    TweenRunner::Params params;
    params.kind = TweenRunner::Kind::ShakePosition;
    params.duration = duration;
    params.apply = [&target, start, offsets = std::move(offsets), segments](float progress, Ease) {
        if (progress >= 1.0f) {
            target.SetLocalPosition(start);
            return;
        }
        const float along = progress * static_cast<float>(segments);
        const int k = std::min(static_cast<int>(along), segments - 1);
        const float within = along - static_cast<float>(k);
        target.SetLocalPosition(
            start + Lerp(offsets[static_cast<size_t>(k)], offsets[static_cast<size_t>(k) + 1], within));
    };
    return runner->Begin(std::move(params));
}

TweenHandle Tween::RotateBackAndForth(Transform& target, Vec3 degrees, float duration) {
    TweenRunner* runner = RunnerForKind(target.GetGameObject(), TweenRunner::Kind::RotateBackAndForth);
    if (runner == nullptr) {
        return {};
    }
    const Quat start = target.LocalRotation();
    TweenRunner::Params params;
    params.kind = TweenRunner::Kind::RotateBackAndForth;
    params.duration = duration * 2.0f;
    // The way back plays the way out backwards, ease included.
    params.apply = [&target, start, degrees](float progress, Ease ease) {
        if (progress >= 1.0f) {
            target.SetLocalRotation(start);
            return;
        }
        const float leg = progress < 0.5f ? progress * 2.0f : (1.0f - progress) * 2.0f;
        target.SetLocalRotation(start * QuatFromEuler(degrees * ApplyEase(ease, leg)));
    };
    return runner->Begin(std::move(params));
}

TweenHandle Tween::Value(Component& owner, float from, float to, float duration,
                         std::function<void(float)> setter) {
    TweenRunner::Params params;
    params.watched = Ref<Component>(&owner);
    params.duration = duration;
    params.apply = [setter = std::move(setter), from, to](float progress, Ease ease) {
        setter(progress >= 1.0f ? to : Lerp(from, to, ApplyEase(ease, progress)));
    };
    return StartOn(owner.GetGameObject(), std::move(params));
}

void Tween::KillAll(GameObject& target, bool complete) {
    if (auto* runner = target.GetComponent<TweenRunner>()) {
        runner->KillAll(complete);
    }
}

}  // namespace platform
