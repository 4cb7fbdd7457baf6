#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

// What a shot did, as the shooter is told at the crosshair.
enum class HitKind { Body, Head, Miss };

const char* HitKindName(HitKind kind);

// The short mark at the crosshair after every shot: one of three child
// widgets (body, head, miss), shown for showSeconds of game time and then
// hidden. A new shot replaces the mark at once and starts its time afresh, so
// a rapid-fire stream keeps the mark of its latest round up. Every Show
// writes one "ui" trace event ("HitMarker", with the kind). The shots are
// told by hit resolution and the rockets; there is no Instance: callers find
// it by type.
class HitMarker final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(HitMarker)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;
    void Update() override;

    void Show(HitKind kind);

    // The mark up now, if any, for tests and tools.
    bool Showing() const { return _timeLeft > 0.0f; }
    HitKind Shown() const { return _shown; }

    // Set in the scene.
    platform::Ref<platform::GameObject> body;
    platform::Ref<platform::GameObject> head;
    platform::Ref<platform::GameObject> miss;
    float showSeconds = 0.3f;

private:
    void HideAll();

    HitKind _shown = HitKind::Miss;
    float _timeLeft = 0.0f;
};

// Tells the scene's hit marker, if it has one (shown or not), what a shot did.
void ShowHitMarker(platform::Scene& scene, HitKind kind);

}  // namespace game
