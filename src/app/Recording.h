#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/data/AssetsDigest.h"
#include "platform/input/Input.h"
#include "platform/prefs/PrefsStore.h"

namespace app {

// A window session as the game consumed it, for `sim --replay` to run again
// to the same trace: what the run started from (seed, the clock's moment,
// the first scene, the screen, the --set overrides, the saved progress as
// found, the assets' digest, whether the developer commands were on), then each frame's step, screen size
// when it changed, and the input its snapshot took in. JSON lines: the header, then one line a frame.
struct Recording {
    // The newest format this program writes and replays.
    // Format 2 added the held-in mouse's "look" input and the machine's
    // devices; a format 1 recording reads as a touch screen with rumble.
    static constexpr int kFormat = 2;
    // The longest line and file a replay reads, and a recording may hold.
    // Far above a real session's (the header, with the saved progress and a
    // digest of every asset, is some 20 kB; a frame's line is 30 to 90
    // bytes, about 8 MB an hour at 60 frames a second: 30 hours fit), and a
    // bound on the memory a file can make a replay take.
    static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;
    static constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{256} << 20;

    struct Frame {
        double dt = 0.0;
        std::optional<platform::Vec2> screen;  // only where it changed
        std::vector<platform::InputEvent> input;
    };

    std::string madeBy;  // the program that recorded, for the reader
    std::uint64_t seed = 1;
    std::string date;  // YYYY-MM-DDTHH:MM, as --date reads it
    int startScene = 0;
    platform::Vec2 screen{1280.0f, 720.0f};
    std::vector<std::string> sets;
    bool dev = false;         // the developer commands were on (absent: off)
    bool touchScreen = true;  // the machine's devices (absent: a phone's)
    bool rumble = true;
    std::vector<platform::PrefEntry> prefs;
    platform::AssetsDigest assets;
    std::vector<Frame> frames;

    // Throws UsageError: "recording FILE line N: problem" for a malformed
    // file (a line or the file past its limit too), one line naming the
    // format for a newer one.
    static Recording Load(const std::filesystem::path& file);
};

// Writes a recording as the session runs: the header at once, then a line
// for each frame, flushed, so a session that ends badly keeps what it played.
class RecordingWriter {
public:
    // Throws UsageError naming the file when it cannot be written, or would
    // pass the limits a replay reads.
    RecordingWriter(std::string file, const Recording& start);
    void WriteFrame(double dt, platform::Vec2 screen, const std::vector<platform::InputEvent>& input);

private:
    void WriteLine(const std::string& line);

    std::string _file;
    std::ofstream _out;
    platform::Vec2 _screen;
    std::uintmax_t _written = 0;
};

}  // namespace app
