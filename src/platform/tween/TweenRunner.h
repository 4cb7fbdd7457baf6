#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenHandle.h"

namespace platform {

class GameObject;

// Runs the tweens of one object; Tween adds it to the object the first time
// it is needed. Because the tweens live in a component of their target, they
// end with it: destroying the object destroys them unrun, and hiding it
// pauses them until it is shown again. A tween that writes to a component
// (a widget, a graphic) also ends, unrun, once that component is destroyed.
//
// Every tween advances by the scaled frame time in this component's Update,
// which runs after ordinary Updates, starting in the frame after the one
// that created it (whatever the order of components, a tween started in
// frame N first moves in frame N + 1).
class TweenRunner : public Component {
public:
    FREEZESHOT_COMPONENT(TweenRunner)

    // Kinds that return to a rest value they capture on start; starting one
    // of them while another of the same kind runs on the object completes
    // the old one first, so the new one captures the true rest value.
    enum class Kind { Other, PunchScale, ShakePosition, RotateBackAndForth };

    // Writes the value at `progress` in [0, 1], shaped by `ease` as the
    // tween sees fit; at progress 1 it must write the exact end value.
    using Apply = std::function<void(float progress, Ease ease)>;

    struct Params {
        Kind kind = Kind::Other;
        Ref<Component> watched;  // empty: the tween writes to the object itself
        float duration = 0.0f;
        Ease ease = Ease::OutQuad;
        Apply apply;
    };

    int ExecutionOrder() const override { return 10000; }
    void Update() override;

    // The object's runner, added when missing; null for an object being destroyed.
    static TweenRunner* For(GameObject& object);

    // Completes the running tweens of that kind (see Kind).
    void CompleteKind(Kind kind);
    TweenHandle Begin(Params params);

    bool IsActive(std::uint64_t id) const;
    void Kill(std::uint64_t id, bool complete);
    void KillAll(bool complete);
    void SetEase(std::uint64_t id, Ease ease);
    void SetOnComplete(std::uint64_t id, std::function<void()> callback);
    int ActiveCount() const;

private:
    struct Entry {
        std::uint64_t id = 0;
        Params params;
        std::int64_t startFrame = 0;
        float elapsed = 0.0f;
        std::function<void()> onComplete;
        bool ended = false;
    };

    Entry* FindActive(std::uint64_t id);
    const Entry* FindActive(std::uint64_t id) const;
    static bool WatchedAlive(const Entry& entry);
    // Writes the end value and hands back the callback to run.
    std::function<void()> Finish(Entry& entry);
    void Prune();

    std::vector<Entry> _entries;  // in start order, which is the order they step in
    std::uint64_t _nextId = 1;
    bool _updating = false;
};

}  // namespace platform
