#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/CommandLine.h"
#include "app/Runtime.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace fuzz {

// The engine `sim` builds (every system, the shipped assets, an in-memory
// save), and a folder of its own where each input is written as a file of
// the assets, so it is read by the same code a shipped file is.
class FuzzWorld {
public:
    static FuzzWorld& Get() {
        static FuzzWorld world;
        return world;
    }

    platform::Engine& GetEngine() { return *_engine; }
    const std::filesystem::path& Assets() const { return _assets; }

    // Writes the input as <assets>/<relative> and returns its path.
    std::filesystem::path Write(const std::string& relative, const uint8_t* data, size_t size) {
        const std::filesystem::path file = _assets / relative;
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        return file;
    }

    // A fresh empty scene for the next input; what the last one built goes.
    platform::Scene& FreshScene() {
        _engine->Scenes().LoadSceneNow(-1);
        return _engine->ActiveScene();
    }

private:
    FuzzWorld() {
        const std::filesystem::path shipped = FREEZESHOT_FUZZ_ASSETS;
        _assets = std::filesystem::temp_directory_path() / ("freezeshot-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(_assets / "fuzz");
        // The shipped folders, seen through links, so an input may name any
        // shipped template, material or picture.
        for (const auto& entry : std::filesystem::directory_iterator(shipped)) {
            const auto link = _assets / entry.path().filename();
            if (!std::filesystem::exists(link)) {
                std::filesystem::create_symlink(entry.path(), link);
            }
        }
        app::Options options;
        options.mode = app::Mode::Sim;
        options.prefsPath = ":memory:";
        options.assetsDir = _assets.string();
        options.logLevel = "off";
        _engine = app::BuildEngine(options, "fuzz", true);
    }

    std::filesystem::path _assets;
    std::unique_ptr<platform::Engine> _engine;
};

}  // namespace fuzz
