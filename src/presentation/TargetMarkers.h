#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {
class Camera;
class GameObject;
}  // namespace platform

namespace game {

class ContestantBase;
struct PlayerSettings;

// The marks over the runners that must be shot. A contestant tells it once,
// when it is marked (Track); from then on, after every frame, a copy of
// `marker` floats a fixed number of screen pixels over its head while the
// head is in view, and a copy of `edgeArrow` sits on the screen's edge
// pointing toward it while it is not (behind the shooter too). Both stay the
// same size scoped or not, so a runner 20 pixels tall far off is as easy to
// find as one filling the scope. A runner that dies, finishes, escapes or is
// removed loses its mark in the frame it goes.
//
// It lives on a widget stretched over the whole screen; the copies are its
// children, anchored at its bottom-left corner. With the player's
// "settings.markTargets" off nothing shows (the runners are still followed,
// so switching it on mid-level marks them at once). Each mark shown or taken
// away writes one "ui" trace event (ShowTargetMarker, HideTargetMarker, with
// the runner's name); where it sits on screen is not traced.
class TargetMarkers final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(TargetMarkers)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;
    void LateUpdate() override;

    void Track(ContestantBase& contestant);
    // Read where the level starts and whenever the settings panel changes them.
    void ApplySettings(const PlayerSettings& settings);

    bool Enabled() const { return _enabled; }
    // The runners followed now, in the order they were marked.
    std::vector<std::string> TrackedNames() const;
    // Marks over heads and arrows on the edge shown after the last frame.
    int MarkersShown() const { return _markersShown; }
    int ArrowsShown() const { return _arrowsShown; }

    // Set in the scene: the two looks, kept hidden as templates.
    platform::Ref<platform::GameObject> marker;
    platform::Ref<platform::GameObject> edgeArrow;
    // Canvas pixels: the gap between the head and the marker's tip, and the
    // arrows' distance from the screen's edge.
    float headGap = 6.0f;
    float edgeMargin = 40.0f;

private:
    struct Entry {
        platform::Ref<ContestantBase> contestant;
        std::string name;
        platform::Ref<platform::GameObject> mark;
        platform::Ref<platform::GameObject> arrow;
    };

    void Place(Entry& entry, platform::Camera& camera);
    platform::GameObject* Copy(const platform::Ref<platform::GameObject>& from);
    void Release(Entry& entry);
    void TraceMark(const char* op, const std::string& name);

    std::vector<Entry> _entries;
    bool _enabled = true;
    int _markersShown = 0;
    int _arrowsShown = 0;
};

}  // namespace game
