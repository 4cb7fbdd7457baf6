// Scripts from arbitrary bytes: parsed, or refused with a ScriptError.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/ScriptPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        app::ScriptPlayer::Parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.jsonl");
    } catch (const app::ScriptError&) {
    }
    return 0;
}
