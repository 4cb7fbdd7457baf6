// Scene files from arbitrary bytes: refused with a DataError or built and run
// for a frame, never anything else.
#include <cstddef>
#include <cstdint>

#include "FuzzWorld.h"
#include "platform/core/JsonFields.h"
#include "platform/data/Assets.h"
#include "platform/data/ObjectBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzWorld& world = fuzz::FuzzWorld::Get();
    const auto file = world.Write("fuzz/Scene.json", data, size);
    platform::Scene& scene = world.FreshScene();
    try {
        platform::ObjectBuilder(scene, platform::Assets::Of(world.GetEngine()).GetResources())
            .LoadScene(file);
        world.GetEngine().Frame(1.0 / 60.0);
    } catch (const platform::DataError&) {
    }
    return 0;
}
