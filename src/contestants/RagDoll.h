#pragma once

#include <vector>

#include "platform/core/Ref.h"

namespace platform {
class Animator;
class GameObject;
class Rigidbody;
}  // namespace platform

namespace game {

// Every figure of the game (contestant, guard, boss, test figure) switches
// between animation and rag-doll the same way: off means the animator runs
// and every body is kinematic without gravity; on means the animator stops and
// every body falls under gravity from the pose it had.
class RagDoll {
public:
    using Bodies = std::vector<platform::Ref<platform::Rigidbody>>;

    // Bodies that are gone are skipped; a missing animator is skipped.
    static void Enable(platform::Animator* animator, const Bodies& bodies, bool on);

    // Every rigid body of the hierarchy under (and on) `root`, depth first,
    // hidden parts included (a boss hides itself but keeps its rag-doll).
    static Bodies CollectBodies(const platform::GameObject& root);
};

}  // namespace game
