#include "level/LevelTrace.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/trace/Trace.h"

namespace game {

namespace {

// Rounded to centimetres: enough to see a figure move, and the same on every
// compiler (the simulation's float steps are, and a centimetre is far above
// their last bits).
double Centimetres(float v) {
    return std::round(static_cast<double>(v) * 100.0) / 100.0;
}

platform::TraceEvent Rounded(const platform::Vec3& at) {
    return {Centimetres(at.x), Centimetres(at.y), Centimetres(at.z)};
}

}  // namespace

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
    boss.GetTrace().Emit(
        "boss", {{"event", event}, {"health", health}, {"pos", Rounded(boss.GetTransform().Position())}});
}

void LevelTrace::Digest(platform::Component& from, const std::vector<platform::Vec3>& runners,
                        const platform::Component* boss) {
    // FNV-1a over the rounded positions, in the level's own order.
    std::uint64_t hash = 14695981039346656037ull;
    for (const platform::Vec3& at : runners) {
        for (float v : {at.x, at.y, at.z}) {
            const auto cm = static_cast<std::int64_t>(Centimetres(v) * 100.0);
            for (int byte = 0; byte < 8; ++byte) {
                hash ^= static_cast<std::uint64_t>(cm >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    platform::TraceEvent fields = {{"runners", runners.size()}, {"pos", hex}};
    if (boss != nullptr) {
        fields["boss"] = Rounded(boss->GetTransform().Position());
    }
    from.GetTrace().Emit("digest", fields);
}

}  // namespace game
