#pragma once

#include <cstdint>
#include <vector>

namespace platform {

// A slot in the handle table: an index plus the generation that was current
// when the handle was made. A handle whose generation no longer matches its
// slot names an object that is gone.
struct Handle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object

    bool operator==(const Handle&) const = default;
    auto operator<=>(const Handle&) const = default;
};

// Base of everything a Ref can name (game objects and components). Each one
// takes a slot of the process-wide handle table on construction and frees it
// on destruction. Main thread only.
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Handle GetHandle() const { return _handle; }

    // Null when the handle names nothing alive.
    static Object* Resolve(Handle handle);

private:
    Handle _handle;
};

}  // namespace platform
