#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/trace/Trace.h"

namespace platform {

class Engine;

// The analytics and attribution record: events.jsonl in the data folder, one
// JSON object a line, {"f":frame,"t":gameTime,"k":kind,...}, appended across
// runs. No wall-clock time goes in, so a seeded run writes the same lines
// every time. The folder and file are made on the first event, so a run that
// records nothing leaves no trace on disk; without a folder nothing is written.
class EventsFile {
public:
    EventsFile(Engine& engine, std::optional<std::filesystem::path> folder);

    void Append(const std::string& kind, const TraceEvent& fields);

    // Empty without a folder.
    std::optional<std::filesystem::path> Path() const;
    static constexpr const char* kFileName = "events.jsonl";

private:
    Engine& _engine;
    std::optional<std::filesystem::path> _folder;
    std::ofstream _out;
    bool _failed = false;  // warned once; the game plays on without a record
};

}  // namespace platform
