#pragma once

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace platform {
class Component;
}

namespace game {

// The game's own trace events, written in one place so their shapes stay
// fixed: {"k":"state","state":"Play"}, {"k":"light","light":"Red"} and
// {"k":"npc","name":"Runner 3","event":"failed"} (failed, marked, finished,
// escaped, dead, headshot), and the boss's fight:
// {"k":"boss","event":"hit","health":68,"pos":[0,0,-31.5]} (activated, run,
// hit, headoff, dead, escaped). Once a second of game time a digest of where
// everyone stands: {"k":"digest","runners":16,"pos":"9c0e...","boss":[0,0,-31.5]}
// (the boss only while one is in the level), so a change in how anyone
// moves shows in a trace even where no event changes.
class LevelTrace {
public:
    static void State(platform::Component& from, const char* state);
    static void Light(platform::Component& from, const char* light);
    static void Npc(platform::Component& npc, const char* event);
    static void Boss(platform::Component& boss, const char* event, float health);
    static void Digest(platform::Component& from, const std::vector<platform::Vec3>& runners,
                       const platform::Component* boss);
};

}  // namespace game
