// --set values from arbitrary bytes: a usage error, or a value applied to
// a component as it is created, never anything else.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "app/CommandLine.h"
#include "platform/core/JsonFields.h"
#include "platform/data/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    fuzz::FuzzWorld& world = fuzz::FuzzWorld::Get();
    app::Options options;
    options.mode = app::Mode::Sim;
    options.prefsPath = ":memory:";
    options.assetsDir = world.Assets().string();
    options.logLevel = "off";
    options.sets = {text};
    try {
        auto engine = app::BuildEngine(options, "fuzz", true);
        // A template that holds most kinds of field: figures, guns, lists.
        platform::Assets::Of(*engine).Instantiate(engine->ActiveScene(), "templates/Contestant");
        engine->Frame(1.0 / 60.0);
    } catch (const app::UsageError&) {
    } catch (const platform::DataError&) {
    }
    return 0;
}
