#include "level/LevelTrace.h"

#include <cmath>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/trace/Trace.h"

namespace game {

void LevelTrace::State(platform::Component& from, const char* state) {
    from.GetTrace().Emit("state", {{"state", state}});
}

void LevelTrace::Light(platform::Component& from, const char* light) {
    from.GetTrace().Emit("light", {{"light", light}});
}

void LevelTrace::Npc(platform::Component& npc, const char* event) {
    npc.GetTrace().Emit("npc", {{"name", npc.Name()}, {"event", event}});
}

void LevelTrace::Boss(platform::Component& boss, const char* event, float health) {
    const platform::Vec3 at = boss.GetTransform().Position();
    // Rounded to centimetres: enough to see it move, and the same on every compiler.
    auto cm = [](float v) { return std::round(static_cast<double>(v) * 100.0) / 100.0; };
    boss.GetTrace().Emit("boss",
                         {{"event", event}, {"health", health}, {"pos", {cm(at.x), cm(at.y), cm(at.z)}}});
}

}  // namespace game
