#pragma once

#include <string>

namespace platform {
class Component;
}

namespace game {

// The game's own trace events, written in one place so their shapes stay
// fixed: {"k":"state","state":"Play"}, {"k":"light","light":"Red"} and
// {"k":"npc","name":"Runner 3","event":"failed"} (failed, marked, finished,
// escaped, dead, headshot), and the boss's fight:
// {"k":"boss","event":"hit","health":68,"pos":[0,0,-31.5]} (activated, run,
// hit, headoff, dead, escaped).
class LevelTrace {
public:
    static void State(platform::Component& from, const char* state);
    static void Light(platform::Component& from, const char* light);
    static void Npc(platform::Component& npc, const char* event);
    static void Boss(platform::Component& boss, const char* event, float health);
};

}  // namespace game
