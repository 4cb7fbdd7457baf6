#include "platform/core/Object.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Ref.h"

namespace platform {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Process-wide so that a Ref held across a scene change (a manager's static
// Instance) can still ask whether its object lives, after the scene that
// owned it is gone.
struct HandleTable {
    std::vector<Slot> slots{Slot{}};  // slot 0 is never used
    std::vector<std::uint32_t> freeSlots;
};

HandleTable& Table() {
    // Never destroyed: objects held by other statics (a harness's world, a
    // manager's Instance) may still be resolved or freed while the program
    // exits, after a table with a destructor would already be gone.
    static HandleTable* const table = new HandleTable();
    return *table;
}

}  // namespace

Object::Object() {
    auto& table = Table();
    std::uint32_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(table.slots.size());
        table.slots.push_back(Slot{});
    }
    Slot& slot = table.slots[index];
    slot.object = this;
    _handle = Handle{index, slot.generation};
}

Object::~Object() {
    auto& table = Table();
    Slot& slot = table.slots[_handle.index];
    assert(slot.object == this);
    slot.object = nullptr;
    ++slot.generation;
    if (slot.generation == 0) {
        slot.generation = 1;
    }
    table.freeSlots.push_back(_handle.index);
}

Object* Object::Resolve(Handle handle) {
    auto& table = Table();
    if (handle.generation == 0 || handle.index >= table.slots.size()) {
        return nullptr;
    }
    const Slot& slot = table.slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

void FailEmptyRef(Handle handle) {
    if (handle.generation == 0) {
        std::fputs("freezeshot: reached through an empty Ref (it was never set)\n", stderr);
    } else {
        std::fprintf(
            stderr,
            "freezeshot: reached through an empty Ref (slot %u, generation %u: its object was destroyed)\n",
            handle.index, handle.generation);
    }
    std::abort();
}

}  // namespace platform
