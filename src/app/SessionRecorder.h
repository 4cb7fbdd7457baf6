#pragma once

#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Recording.h"

namespace platform {
class Engine;
}

namespace app {

// Records a window session for `sim --replay`: made once the engine is built
// and the screen set, before the first scene starts. It writes the header at
// once and stops the clock at the minute the session began (the game reads
// the date it recorded, whenever it reads it); the input is heard at the
// input snapshot of every frame, whatever fed it (the window's events, a
// script), and EndFrame writes the frame with its step and screen.
class SessionRecorder {
public:
    // `options.seed` must be set. Throws UsageError when the file cannot be
    // written, DataError when the assets cannot be read.
    SessionRecorder(platform::Engine& engine, const Options& options, const std::string& madeBy);
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;
    ~SessionRecorder();

    void EndFrame(double dt);

private:
    platform::Engine& _engine;
    std::vector<platform::InputEvent> _input;
    std::unique_ptr<RecordingWriter> _writer;
};

}  // namespace app
