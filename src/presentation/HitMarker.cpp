/*
 * Shows one of three marks for a limited time. Show hides all of them, raises the one for its kind
 * and loads a countdown; Update runs that down by the frame's delta, and the step that reaches
 * zero hides the marks again.
 */
#include "presentation/HitMarker.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/trace/Trace.h"

namespace game {

const char* HitKindName(HitKind kind) {
    switch (kind) {
        case HitKind::Body:
            return "body";
        case HitKind::Head:
            return "head";
        case HitKind::Miss:
            return "miss";
    }
    // Reached only by a value outside the enumeration.
    return "miss";
}

void HitMarker::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("body", body);
    fields.Field("head", head);
    fields.Field("miss", miss);
    fields.Field("showSeconds", showSeconds);
}

void HitMarker::Start() {
    HideAll();
}

void HitMarker::HideAll() {
    for (const auto* mark : {&body, &head, &miss}) {
        if (platform::GameObject* object = mark->Get()) {
            object->SetActive(false);
        }
    }
}

void HitMarker::Show(HitKind kind) {
    // Emitted before the mark is looked up, so the shot is traced even when no object is set for
    // its kind.
    GetTrace().Emit("ui",
                    {{"op", "HitMarker"}, {"args", nlohmann::ordered_json::array({HitKindName(kind)})}});
    HideAll();
    const platform::Ref<platform::GameObject>& mark =
        kind == HitKind::Body ? body : (kind == HitKind::Head ? head : miss);
    if (platform::GameObject* object = mark.Get()) {
        object->SetActive(true);
    }
    _shown = kind;
    _timeLeft = showSeconds;
}

void HitMarker::Update() {
    // With the countdown spent there is nothing to hide, so the marks are left alone until the
    // next Show.
    if (_timeLeft <= 0.0f) {
        return;
    }
    _timeLeft -= GetTime().DeltaTime();
    if (_timeLeft <= 0.0f) {
        HideAll();
    }
}

void ShowHitMarker(platform::Scene& scene, HitKind kind) {
    if (HitMarker* marker = scene.FindObjectOfType<HitMarker>(true)) {
        marker->Show(kind);
    }
}

}  // namespace game
