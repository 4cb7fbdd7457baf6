// A save file from arbitrary bytes: opened (as found, or moved aside and
// started afresh) and used, or refused with a warning; never a crash.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/prefs/SqlitePrefsStore.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("freezeshot-fuzz-prefs-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const auto file = dir / "prefs.sqlite";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    auto store = platform::SqlitePrefsStore::Open(
        file, [](const std::string&) {}, [] { return std::tm{}; });
    if (store) {
        for (const auto& entry : store->List()) {
            store->HasKey(entry.key);
        }
        store->SetInt("level", store->GetInt("level") + 1);
        store->SetString("firstPlayDate", store->GetString("firstPlayDate"));
    }
    return 0;
}
