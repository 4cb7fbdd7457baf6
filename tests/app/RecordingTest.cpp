/*
 * Checks that a recorded play session can be written, read back and replayed, and that unusable
 * recordings are refused with a precise message. The fixture writes a short session to a temporary
 * file before each test. Tests of the program's behaviour pass that file, or an altered copy, to
 * the freezeshot executable and judge its exit code, summary and stderr. Tests of the file format
 * itself call the recording reader and writer directly in this process. A writer has to go out of
 * scope before its file is read, so the blocks around writers matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/Recording.h"
#include "app/Runtime.h"
#include "support/ReadFile.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using app::Recording;
using platform::InputEvent;
using testing_support::ReadFile;
using testing_support::RunProgram;

// Builds one input event, with defaults so that a test spells out just the fields its kind needs.
// A focus change needs the kind alone, while a key event passes an empty position and a pointer
// kind merely to reach the key argument.
InputEvent Event(InputEvent::Kind kind, platform::Vec2 at = platform::Vec2(0.0f),
                 platform::PointerKind pointer = platform::PointerKind::Finger, std::string key = {}) {
    return {kind, at, pointer, std::move(key)};
}

// A recording of a short session on the shipped assets: the game scene on a
// chosen day with progress in the save, two seconds of frames, a tap.
class RecordingTest : public ::testing::Test {
protected:
    // GoogleTest calls this before each test on a fresh fixture, so a test may alter its files
    // without affecting the next one. The writer is a local, destroyed on return, which ends the
    // recording before a test body opens it.
    void SetUp() override {
        start.madeBy = "test";
        start.seed = 7;
        start.date = "2026-03-04T05:06";
        start.startScene = 1;
        start.screen = platform::Vec2(800.0f, 600.0f);
        start.prefs = {{"level", 4}, {"coins", 250}};
        // The digest is taken from the same folder that Replay passes by default, so the program's
        // asset check passes unless a test changes one side.
        start.assets = platform::AssetsDigest::Of(FREEZESHOT_TEST_ASSETS);
        file = dir.Path() / "session.jsonl";
        app::RecordingWriter writer(file.string(), start);
        for (int frame = 0; frame < kFrames; ++frame) {
            std::vector<InputEvent> input;
            // The tap is a press in frame 30 and a release in frame 31, so the pointer is down
            // across one frame boundary instead of both events landing in a single step.
            if (frame == 30) {
                input.push_back(Event(InputEvent::Kind::PointerDown, {400.0f, 300.0f}));
            } else if (frame == 31) {
                input.push_back(Event(InputEvent::Kind::PointerUp));
            }
            writer.WriteFrame(1.0 / 60.0, start.screen, input);
        }
    }

    // Runs the executable's sim command on a recording and returns its exit code and output. An
    // empty path stands for the fixture's own session, and extra arguments go after the replay
    // option.
    testing_support::ProgramResult Replay(std::vector<std::string> extra = {},
                                          const fs::path& recording = {}) {
        std::vector<std::string> args = {"sim", "--replay", (recording.empty() ? file : recording).string()};
        // The default assets folder is added just when the caller gives none, so a test can name
        // its own folder without the option appearing twice.
        if (std::find(extra.begin(), extra.end(), "--assets") == extra.end()) {
            extra.insert(extra.begin(), {"--assets", FREEZESHOT_TEST_ASSETS});
        }
        args.insert(args.end(), extra.begin(), extra.end());
        return RunProgram(FREEZESHOT_EXE, args);
    }

    // The recording's lines, changed by `edit`, in a file of their own.
    fs::path Edited(const std::string& name, const std::function<void(std::vector<std::string>&)>& edit) {
        std::vector<std::string> lines;
        std::istringstream text(ReadFile(file));
        for (std::string line; std::getline(text, line);) {
            lines.push_back(line);
        }
        edit(lines);
        std::string joined;
        for (const std::string& line : lines) {
            // getline dropped the line ends, so each is put back here. An edit that clears the
            // vector therefore yields a file of zero bytes.
            joined += line + "\n";
        }
        return dir.Write(name, joined);
    }

    // Shared by SetUp, which writes this many frames, and the replay test, which expects the same
    // number in the summary.
    static constexpr int kFrames = 120;
    testing_support::TempDir dir;
    Recording start;
    fs::path file;
};

// Every kind of input, every type of saved value and the screen's changes
// come back exactly as they were written: a replay feeds what it reads.
TEST_F(RecordingTest, WhatIsWrittenIsReadBackExactly) {
    // One third and 2.5e-7 have no short exact decimal form as floats, so they come back equal
    // only if enough digits are written. The named keys include one with a space.
    const std::vector<InputEvent> input = {
        Event(InputEvent::Kind::PointerDown, {0.1f, 719.99f}, platform::PointerKind::Mouse),
        Event(InputEvent::Kind::PointerMove, {1.0f / 3.0f, 2.5e-7f}),
        Event(InputEvent::Kind::PointerUp),
        Event(InputEvent::Kind::PointerDown, {5.0f, 6.0f}, platform::PointerKind::Finger),
        Event(InputEvent::Kind::KeyDown, {}, platform::PointerKind::Finger, "Left Shift"),
        Event(InputEvent::Kind::KeyUp, {}, platform::PointerKind::Finger, "Escape"),
        Event(InputEvent::Kind::FocusLost),
        Event(InputEvent::Kind::FocusGained),
        Event(InputEvent::Kind::Look, {-3.5f, 1e-3f}),
    };
    Recording header = start;
    header.touchScreen = false;
    // The largest 64-bit value fits neither a signed 64-bit integer nor a double exactly, so a
    // detour through either would change the seed.
    header.seed = std::numeric_limits<std::uint64_t>::max();
    header.sets = {"MouseLook.mouseAimScale=0.03"};
    header.dev = true;
    // One value of each saved type: int, float and string. The string holds quotes and a newline,
    // which must be escaped because a raw newline would split the header over two lines.
    header.prefs = {{"a", std::numeric_limits<int>::min()}, {"b", 0.1f}, {"c", std::string("say \"hi\"\n")}};
    const fs::path written = dir.Path() / "all.jsonl";
    {
        app::RecordingWriter writer(written.string(), header);
        // This frame has the header's screen size, so no size is expected in it when read back.
        // The next frame changes the size and the last one repeats it, which covers both outcomes.
        writer.WriteFrame(1.0 / 60.0, header.screen, input);
        writer.WriteFrame(0.1, platform::Vec2(1920.0f, 1080.0f), {});
        // 1e-4 is the smallest step a recording may hold, so this also checks that the lower bound
        // itself is accepted.
        writer.WriteFrame(1e-4, platform::Vec2(1920.0f, 1080.0f), {});
    }
    const Recording read = Recording::Load(written);
    EXPECT_EQ(read.seed, header.seed);
    EXPECT_EQ(read.date, header.date);
    EXPECT_EQ(read.startScene, 1);
    EXPECT_EQ(read.screen, header.screen);
    EXPECT_EQ(read.sets, header.sets);
    EXPECT_TRUE(read.dev);
    EXPECT_FALSE(read.touchScreen);
    // The test never sets this field, so it checks that the default survives the round trip,
    // whereas touchScreen above was changed from the fixture's header.
    EXPECT_TRUE(read.rumble);
    // Fatal on purpose: the loop below indexes three entries, and a shorter list would be read
    // past its end.
    ASSERT_EQ(read.prefs.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(read.prefs[i].key, header.prefs[i].key);
        EXPECT_EQ(read.prefs[i].value, header.prefs[i].value) << read.prefs[i].key;
    }
    EXPECT_TRUE(read.assets.Difference(header.assets).empty());
    ASSERT_EQ(read.frames.size(), 3u);
    EXPECT_EQ(read.frames[0].dt, 1.0 / 60.0);
    EXPECT_FALSE(read.frames[0].screen);
    ASSERT_EQ(read.frames[0].input.size(), input.size());
    for (size_t i = 0; i < input.size(); ++i) {
        const InputEvent& got = read.frames[0].input[i];
        EXPECT_EQ(got.kind, input[i].kind) << i;
        EXPECT_EQ(got.key, input[i].key) << i;
        // Position is compared for the kinds that carry one, and the pointer device further down
        // for presses alone. A new event kind with a position has to be added to this condition or
        // its coordinates go unchecked.
        if (got.kind == InputEvent::Kind::PointerDown || got.kind == InputEvent::Kind::PointerMove ||
            got.kind == InputEvent::Kind::Look) {
            EXPECT_EQ(got.position, input[i].position) << i;
        }
        if (got.kind == InputEvent::Kind::PointerDown) {
            EXPECT_EQ(got.pointer, input[i].pointer) << i;
        }
    }
    // The screen is written where it changes, not on every frame.
    EXPECT_EQ(read.frames[1].screen, platform::Vec2(1920.0f, 1080.0f));
    EXPECT_EQ(read.frames[1].dt, 0.1);
    EXPECT_FALSE(read.frames[2].screen);
}

// The replay starts where the session did: its saved level and coins, and
// the day it was played on (written as the first-play date), then runs its
// frames and stops.
TEST_F(RecordingTest, AReplayRunsItsFramesFromTheRecordedProgressAndDay) {
    // The summary goes to standard output, which is why result.out can be parsed as JSON directly.
    const auto result = Replay({"--summary", "-"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto summary = nlohmann::json::parse(result.out);
    // No length is given on the command line, so this count can only come from the recording.
    EXPECT_EQ(summary["frames"], kFrames);
    EXPECT_EQ(summary["scene"], 1);
    EXPECT_EQ(summary["prefs"]["level"], 4);
    EXPECT_EQ(summary["prefs"]["firstPlayDate"], "Wednesday, 04 March 2026");
}

// A developer's session replays with its key commands; one recorded without
// them (or before recordings said) replays without.
TEST_F(RecordingTest, AReplayHasTheDeveloperCommandsWhenTheSessionHad) {
    for (bool dev : {true, false}) {
        SCOPED_TRACE(dev);
        Recording header = start;
        header.dev = dev;
        const fs::path written = dir.Path() / "keys.jsonl";
        {
            app::RecordingWriter writer(written.string(), header);
            for (int frame = 0; frame < 10; ++frame) {
                std::vector<InputEvent> input;
                // The same key press is recorded in both rounds, so the header's dev flag is the
                // one difference. With it the S key leaves the game in Play; without it the key
                // does nothing and the state is still Pause.
                if (frame == 5) {
                    input.push_back(Event(InputEvent::Kind::KeyDown, {}, platform::PointerKind::Finger, "S"));
                }
                writer.WriteFrame(1.0 / 60.0, header.screen, input);
            }
        }
        const auto result = Replay({"--summary", "-"}, written);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_EQ(nlohmann::json::parse(result.out)["state"], dev ? "Play" : "Pause");
    }
}

// Works on a copy of the assets, since the shipped folder is shared with the other tests. One file
// is changed and another removed, and both must be named in a single line of stderr.
TEST_F(RecordingTest, OtherAssetsAreRefusedNamingTheFilesThatDiffer) {
    const fs::path assets = dir.Path() / "assets";
    fs::copy(FREEZESHOT_TEST_ASSETS, assets, fs::copy_options::recursive);
    // A trailing newline leaves the JSON's meaning as it was, so the refusal has to come from
    // comparing the file's bytes.
    std::ofstream(assets / "scenes" / "Game.json", std::ios::app) << "\n";
    // Removes whichever sound the directory lists first. That order is unspecified, so the check
    // below looks for the words about a missing file and not for a name.
    fs::remove(assets / "sounds" / fs::directory_iterator(assets / "sounds")->path().filename());
    const auto result = Replay({"--assets", assets.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("made with other assets than " + assets.string()), std::string::npos)
        << result.err;
    EXPECT_NE(result.err.find("scenes/Game.json differs"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" is missing"), std::string::npos) << result.err;
}

TEST_F(RecordingTest, ANewerFormatIsRefusedNamingTheVersionThatMadeIt) {
    const auto newer = Edited("newer.jsonl", [](std::vector<std::string>& lines) {
        // The 10 is the length of the text being replaced. If the header stopped containing it,
        // find would return npos and replace would throw, so the test cannot pass on an unedited
        // file.
        lines[0].replace(lines[0].find("\"format\":2"), 10, "\"format\":3");
        // A line of unknown shape shows that the format is judged first: the message must be about
        // the version, not about this line.
        lines.push_back(R"({"some":"thing this version does not know"})");
    });
    const auto result = Replay({}, newer);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find("is in format 3, newer than this freezeshot replays (format 2)"),
              std::string::npos)
        << result.err;
    // The name in brackets is the madeBy value that SetUp put in the header.
    EXPECT_NE(result.err.find("(test)"), std::string::npos) << result.err;
}

TEST_F(RecordingTest, AMalformedRecordingNamesTheFileTheLineAndTheProblem) {
    // The name becomes the edited file's name, and expected is the text that must directly follow
    // that file's path in the message, including the line number where there is one.
    struct Case {
        std::string name;
        std::function<void(std::vector<std::string>&)> edit;
        std::string expected;
    };
    // Makes an edit that swaps one piece of the header line. The strings are captured by value
    // because the returned lambda runs later, in the loop, after these parameters are gone.
    auto header = [](const std::string& from, const std::string& to) {
        return [from, to](std::vector<std::string>& lines) {
            lines[0].replace(lines[0].find(from), from.size(), to);
        };
    };
    const std::vector<Case> cases = {
        {"empty", [](std::vector<std::string>& lines) { lines.clear(); }, ": is empty"},
        {"trace",
         [](std::vector<std::string>& lines) { lines[0] = R"({"f":0,"t":0.0,"k":"scene","load":1})"; },
         " line 1: not a freezeshot recording"},
        {"notjson", [](std::vector<std::string>& lines) { lines[3] = "{\"dt\":0.01"; },
         " line 4: not a JSON object"},
        {"nodt", [](std::vector<std::string>& lines) { lines[1] = "{}"; }, " line 2: needs \"dt\""},
        {"bigdt", [](std::vector<std::string>& lines) { lines[2] = R"({"dt":5})"; },
         " line 3: \"dt\" must be a step from 0.0001 to 1 second"},
        {"op", [](std::vector<std::string>& lines) { lines[5] = R"({"dt":0.01,"in":[{"op":"jump"}]})"; },
         " line 6: unknown input \"jump\""},
        {"device",
         [](std::vector<std::string>& lines) {
             // Everything but the device is valid here, so the device is the only thing left to
             // complain about.
             lines[5] = R"({"dt":0.01,"in":[{"op":"down","at":[1,2],"device":"pen"}]})";
         },
         " line 6: \"device\" must be \"mouse\" or \"finger\""},
        {"point",
         [](std::vector<std::string>& lines) { lines[5] = R"({"dt":0.01,"in":[{"op":"move","at":[1]}]})"; },
         " line 6: \"at\" must be [x, y]"},
        {"date", header("\"2026-03-04T05:06\"", "\"yesterday\""),
         " line 1: \"date\" must be YYYY-MM-DDTHH:MM"},
        {"pref", header(R"("type":"int","value":4)", R"("type":"int","value":"four")"),
         " line 1: the saved key level has no int value"},
        {"seed", header("\"seed\":7", "\"seed\":-7"), " line 1: \"seed\" must be a whole number"},
        {"dev", header("\"dev\":false", "\"dev\":\"yes\""), " line 1: \"dev\" must be true or false"},
        {"assets", header("\"sha256\":\"", "\"sha256\":\"zz"), " line 1: \"assets\": expected"},
        // A number, but not one a float holds: said as such.
        {"huge",
         [](std::vector<std::string>& lines) {
             // 1e308 is a valid double, but the largest float is about 3.4e38, so the check has to
             // happen before the value is narrowed.
             lines[5] = R"({"dt":0.01,"in":[{"op":"move","at":[1e308,2]}]})";
         },
         " line 6: \"at\" is out of range: 1e+308 is not a finite number a float can hold"},
        {"hugepref", header(R"("type":"int","value":4)", R"("type":"float","value":-1e39)"),
         " line 1: the value of level is out of range: -1e+39 is not a finite number a float can hold"},
        // Well-formed, but longer than any session writes.
        {"longline",
         [](std::vector<std::string>& lines) {
             // The padding alone is 1048576 bytes and the JSON around it adds 20, so the line is
             // 1048596 bytes, just past the limit.
             lines[3] = R"({"dt":0.01,"pad":")" + std::string(Recording::kMaxLineBytes, 'x') + "\"}";
         },
         " line 4: longer than the limit of 1048576 bytes a line"},
    };
    for (const Case& c : cases) {
        const auto broken = Edited(c.name + ".jsonl", c.edit);
        const auto result = Replay({}, broken);
        EXPECT_EQ(result.exitCode, 2) << c.name;
        // One newline in stderr means one line: the problem is reported once, with no further
        // errors following from it.
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << c.name << ": " << result.err;
        EXPECT_NE(result.err.find("freezeshot: recording " + broken.string() + c.expected), std::string::npos)
            << c.name << ": " << result.err;
    }
}

// A line or a file past the limits is refused once the limit is reached,
// never read whole first: a file without line ends, or bigger than any
// session, costs no more memory than the limit.
TEST_F(RecordingTest, AFileOrLinePastTheLimitsIsRefusedWithoutBeingReadWhole) {
    const fs::path huge = dir.Path() / "huge.jsonl";
    fs::copy_file(file, huge);
    // Growing the copy by resizing leaves a real recording at the front and zero bytes after it.
    // At 268435457 bytes it is one past the limit, so the size is what gets it refused.
    fs::resize_file(huge, Recording::kMaxFileBytes + 1);  // sparse: no disk is used
    struct Case {
        fs::path file;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {huge, ": longer than the limit of 268435456 bytes a replay reads"},
        {"/dev/zero", " line 1: longer than the limit of 1048576 bytes a line"},
    };
    for (const Case& c : cases) {
        try {
            // Called in this process instead of through the program, so the message is compared
            // whole and lacks the program's "freezeshot: " prefix.
            Recording::Load(c.file);
            // Reached when Load returns normally. It records a failure without leaving the test,
            // so the remaining case still runs.
            ADD_FAILURE() << c.file << " was read";
        } catch (const app::UsageError& e) {
            EXPECT_EQ(std::string(e.what()), "recording " + c.file.string() + c.expected);
        }
    }
    // Nor is one written that no replay would read.
    Recording big = start;
    // Saved values are part of the header, and this one alone is as long as a whole line may be,
    // so the header line must exceed the limit. The writer's constructor is expected to throw,
    // before a frame is written.
    big.prefs.push_back({"note", std::string(Recording::kMaxLineBytes, 'x')});
    EXPECT_THROW(app::RecordingWriter((dir.Path() / "big.jsonl").string(), big), app::UsageError);
}

// The recording says how the run starts and how long it lasts; a command
// line that says otherwise would not replay it.
TEST_F(RecordingTest, OptionsThatWouldChangeTheRunAreRefusedWithAReplay) {
    const auto script = dir.Write("script.jsonl", "{\"t\":1,\"op\":\"key\",\"key\":\"S\",\"down\":true}\n");
    // The first entry spells out its type so the compiler can deduce the element type of the list.
    // Each entry starts with the option's name, because the loop looks for extra[0] in the error
    // message.
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--seed", "3"},
                                                  {"--script", script.string()},
                                                  {"--seconds", "2"},
                                                  {"--set", "MouseLook.mouseAimScale=1"},
                                                  {"--prefs", ":memory:"},
                                                  {"--date", "2025-01-02"},
                                                  {"--dev"}}) {
        const auto result = Replay(extra);
        EXPECT_EQ(result.exitCode, 2) << extra[0];
        EXPECT_NE(result.err.find(extra[0] + " cannot be given with it"), std::string::npos) << result.err;
    }
}

}  // namespace
