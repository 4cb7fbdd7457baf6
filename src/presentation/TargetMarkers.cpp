/*
 * Keeps one entry per tracked contestant and, after each frame's updates, places either a mark
 * over its head or an arrow at the screen's edge. Track adds entries; LateUpdate drops the
 * finished ones and then runs Place on the rest, which makes the copies on first need.
 * ApplySettings switches the display while the entries stay, and Release destroys an entry's
 * copies.
 */
#include "presentation/TargetMarkers.h"

#include <algorithm>
#include <cmath>

#include "contestants/ContestantBase.h"
#include "platform/core/Camera.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/data/ObjectCloner.h"
#include "platform/trace/Trace.h"
#include "platform/ui/Image.h"
#include "platform/ui/Widget.h"
#include "presentation/PlayerSettings.h"

namespace game {

namespace {
// The top of a figure's head, over the head's centre or (no head object) its feet.
constexpr float kOverHeadCentre = 0.3f;
constexpr float kHeadTop = 2.0f;

// Picks the axis with the larger offset, with ties going sideways: (300, -200) gives the right
// arrow, (100, -200) the down arrow.
const char* ArrowPicture(platform::Vec2 toward) {
    if (std::abs(toward.x) >= std::abs(toward.y)) {
        return toward.x < 0.0f ? "TargetArrowLeft" : "TargetArrowRight";
    }
    return toward.y < 0.0f ? "TargetArrowDown" : "TargetArrowUp";
}
}  // namespace

void TargetMarkers::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("marker", marker);
    fields.Field("edgeArrow", edgeArrow);
    fields.Field("headGap", headGap);
    fields.Field("edgeMargin", edgeMargin);
}

void TargetMarkers::Start() {
    for (const auto* look : {&marker, &edgeArrow}) {
        if (platform::GameObject* object = look->Get()) {
            object->SetActive(false);
        }
    }
    ApplySettings(PlayerSettings::Load(GetPrefs(), GetLog()));
}

void TargetMarkers::TraceMark(const char* op, const std::string& name) {
    GetTrace().Emit("ui", {{"op", op}, {"args", nlohmann::ordered_json::array({name})}});
}

void TargetMarkers::ApplySettings(const PlayerSettings& settings) {
    // An unchanged value stops here, so other settings changing neither repeats trace events nor
    // rebuilds copies.
    if (settings.markTargets == _enabled) {
        return;
    }
    _enabled = settings.markTargets;
    // Switching on only traces; the copies are made by Place in the next LateUpdate. Switching off
    // destroys them at once, as LateUpdate then returns before placing anything.
    for (Entry& entry : _entries) {
        if (_enabled) {
            TraceMark("ShowTargetMarker", entry.name);
        } else {
            TraceMark("HideTargetMarker", entry.name);
            Release(entry);
        }
    }
}

void TargetMarkers::Track(ContestantBase& contestant) {
    const platform::Ref<ContestantBase> ref(&contestant);
    // Tracking the same contestant twice keeps the one entry, so it never gets two marks.
    for (const Entry& entry : _entries) {
        if (entry.contestant == ref) {
            return;
        }
    }
    // The name is kept in the entry because the hide event may be written after the contestant
    // itself is gone.
    _entries.push_back(Entry{ref, contestant.GetGameObject().Name(), {}, {}});
    if (_enabled) {
        TraceMark("ShowTargetMarker", _entries.back().name);
    }
}

std::vector<std::string> TargetMarkers::TrackedNames() const {
    std::vector<std::string> names;
    for (const Entry& entry : _entries) {
        names.push_back(entry.name);
    }
    return names;
}

platform::GameObject* TargetMarkers::Copy(const platform::Ref<platform::GameObject>& from) {
    platform::GameObject* original = from.Get();
    if (original == nullptr) {
        return nullptr;
    }
    const platform::Transform& at = original->GetTransform();
    return platform::CloneObject(*original, &GetGameObject(), at.Position(), at.Rotation());
}

void TargetMarkers::Release(Entry& entry) {
    // Clearing the references lets Place make fresh copies later, and empty ones make this
    // harmless to repeat.
    for (auto* copy : {&entry.mark, &entry.arrow}) {
        if (platform::GameObject* object = copy->Get()) {
            GetScene().Destroy(object);
        }
        *copy = {};
    }
}

void TargetMarkers::LateUpdate() {
    // Gone, dead or through the finish: the mark goes with it.
    std::erase_if(_entries, [this](Entry& entry) {
        const ContestantBase* contestant = entry.contestant.Get();
        const bool gone = contestant == nullptr || contestant->IsDead() || contestant->IsFinished() ||
                          contestant->GetGameObject().DestroyPending();
        if (gone) {
            // With marks off, ApplySettings has already written the hide event, or Track never
            // wrote a show; this keeps the two paired.
            if (_enabled) {
                TraceMark("HideTargetMarker", entry.name);
            }
            Release(entry);
        }
        return gone;
    });
    // Reset before the early return, so both counts read zero when marks are off or there is no
    // camera.
    _markersShown = 0;
    _arrowsShown = 0;
    platform::Camera* camera = platform::Camera::Main(GetScene());
    if (!_enabled || camera == nullptr) {
        return;
    }
    for (Entry& entry : _entries) {
        Place(entry, *camera);
    }
}

void TargetMarkers::Place(Entry& entry, platform::Camera& camera) {
    const auto* area = GetGameObject().GetComponent<platform::Widget>();
    const ContestantBase* contestant = entry.contestant.Get();
    if (area == nullptr || contestant == nullptr) {
        return;
    }
    const platform::GameObject* head = contestant->playerHead.Get();
    const platform::Vec3 top = head != nullptr
                                   ? head->GetTransform().Position() + kOverHeadCentre * platform::kUp
                                   : contestant->GetTransform().Position() + kHeadTop * platform::kUp;
    const platform::Vec3 seen = camera.WorldToViewportPoint(top);
    const platform::UiRect rect = area->ScreenRect();
    // Guards the division below. A 1920 by 1080 area at scale 1.5 gives a canvas of 1280 by 720.
    const float scale = area->ScaleFactor() > 0.0f ? area->ScaleFactor() : 1.0f;
    const platform::Vec2 size = rect.Size() / scale;  // canvas pixels
    // The depth test is needed because a point behind the camera can still project between 0 and
    // 1.
    const bool inView = seen.z > 0.0f && seen.x >= 0.0f && seen.x <= 1.0f && seen.y >= 0.0f && seen.y <= 1.0f;

    if (entry.mark.Get() == nullptr) {
        entry.mark = Copy(marker);
    }
    if (entry.arrow.Get() == nullptr) {
        entry.arrow = Copy(edgeArrow);
    }
    platform::GameObject* mark = entry.mark.Get();
    platform::GameObject* arrow = entry.arrow.Get();
    if (mark != nullptr) {
        // Set every frame for both copies, so at most one of the pair is visible.
        mark->SetActive(inView);
    }
    if (arrow != nullptr) {
        arrow->SetActive(!inView);
    }
    if (inView) {
        if (auto* widget = mark != nullptr ? mark->GetComponent<platform::Widget>() : nullptr) {
            // The widget's pivot is its tip, under the marker.
            widget->SetAnchoredPosition({seen.x * size.x, seen.y * size.y + headGap});
            ++_markersShown;
        }
        return;
    }
    // From the middle of the screen toward the runner; behind the shooter the
    // projection comes out mirrored.
    platform::Vec2 toward{seen.x - 0.5f, seen.y - 0.5f};
    if (seen.z <= 0.0f) {
        toward = -toward;
    }
    // Viewport units differ in length across and up, so the offset is scaled to canvas pixels
    // before its direction is used.
    toward *= size;
    // A runner straight behind gives no direction; the arrow then points down.
    if (glm::length(toward) < 1e-4f) {
        toward = {0.0f, -1.0f};
    }
    const platform::Vec2 half = size * 0.5f - platform::Vec2(edgeMargin);
    // The smaller ratio is the border met first. On a 1280 by 720 canvas with margin 40, half is
    // (600, 320); toward (900, 200) gives 0.67 and 1.6, so the arrow lands near (1240, 493). The
    // lower bound avoids dividing by zero on a straight axis.
    const float reach =
        std::min(half.x / std::max(std::abs(toward.x), 1e-4f), half.y / std::max(std::abs(toward.y), 1e-4f));
    const platform::Vec2 at = size * 0.5f + toward * reach;
    if (auto* widget = arrow != nullptr ? arrow->GetComponent<platform::Widget>() : nullptr) {
        widget->SetAnchoredPosition(at);
        if (auto* image = arrow->GetComponent<platform::Image>()) {
            image->SetPicture(ArrowPicture(toward));
        }
        ++_arrowsShown;
    }
}

}  // namespace game
