#include "level/LevelTrace.h"

#include "platform/core/Component.h"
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

}  // namespace game
