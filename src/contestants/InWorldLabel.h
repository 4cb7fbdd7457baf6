#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {
class GameObject;
class Text;
}  // namespace platform

namespace game {

// What the two in-world labels share: a world-space panel (`canvas`) shown
// for displayTime seconds one unit above a point of the world, then hidden
// with its label left fully opaque. A second call while one shows starts
// over; the first call's routine still hides the label when its time is up.
class InWorldLabel : public platform::Component {
public:
    // Set in the scene.
    platform::Ref<platform::GameObject> canvas;
    float displayTime = 1.0f;

    void DescribeSharedFields(platform::FieldVisitor& fields);
    void Start() override { DeActivateCanvas(); }

    bool Active() const { return _active; }
    const platform::Vec3& StartPos() const { return _startPos; }

protected:
    // One live label of a kind: a second one removes its own object.
    template <class Label>
    void BecomeInstance(platform::Ref<Label>& instance, Label* self) {
        if (!platform::ClaimInstance(instance, self)) {
            RemoveOwnObject();
        }
    }
    void RemoveOwnObject();
    // The label is raised one unit above the point it is given.
    void SetStartPos(const platform::Vec3& startPos) { _startPos = startPos + platform::kUp; }
    void SetCanvasPosition();
    void ActivateCanvas();
    void DeActivateCanvas();
    platform::Routine LateDeActivateCanvas();

    platform::Ref<platform::Text> _textToAnimate;
    platform::Vec3 _startPos{0.0f};
    bool _active = false;
};

}  // namespace game
