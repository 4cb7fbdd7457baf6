// Templates and maps (a map is a template under Maps/) from arbitrary
// bytes: refused with a DataError or instantiated and run for a frame.
#include <cstddef>
#include <cstdint>

#include "FuzzWorld.h"
#include "platform/core/JsonFields.h"
#include "platform/data/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzWorld& world = fuzz::FuzzWorld::Get();
    // One name for every input, forgotten after each: templates are kept by
    // path, and a new name each time kept every input ever tried.
    const std::string name = "fuzz/Template";
    const auto file = world.Write(name + ".json", data, size);
    platform::Scene& scene = world.FreshScene();
    try {
        platform::Assets::Of(world.GetEngine()).Instantiate(scene, name);
        world.GetEngine().Frame(1.0 / 60.0);
    } catch (const platform::DataError&) {
    }
    platform::Assets::Of(world.GetEngine()).GetResources().ForgetPrefab(name);
    std::filesystem::remove(file);
    return 0;
}
