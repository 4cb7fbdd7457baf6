/*
 * Turns a played session into JSON lines and back, a header first and then one object per frame.
 * RecordingWriter writes the header when constructed and a line per WriteFrame, both through
 * WriteLine, which enforces the size limits that Recording::Load also enforces. Load takes the
 * file line by line with ReadLine, parses each line and hands it to a LineReader that checks the
 * fields and throws UsageError. The free functions ending in Json and the LineReader methods
 * Event, Pref and Header are two halves of one format: a field changed on one side must change on
 * the other.
 */
#include "app/Recording.h"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Runtime.h"
#include "platform/core/Clock.h"
#include "platform/core/JsonFields.h"

namespace app {

using nlohmann::json;
// Written with its fields in the order they are read.
using ordered = nlohmann::ordered_json;
using platform::InputEvent;

namespace {

// What the first line says, so a trace or a script given by mistake is
// named for what it is not.
constexpr const char* kMark = "freezeshot";

// A float is widened to the JSON library's double and dumped with enough digits to read back as
// the same float, so positions survive the round trip exactly. The library writes a non-finite
// number as null, which Float then refuses.
ordered PointJson(platform::Vec2 point) {
    return ordered::array({point.x, point.y});
}

// The device is written for a press but not for a move or a release, so those two read back with
// InputEvent's default pointer. A kind outside the cases gives null, which Event would refuse for
// want of an "op".
ordered EventJson(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::PointerDown:
            return {{"op", "down"},
                    {"at", PointJson(event.position)},
                    {"device", event.pointer == platform::PointerKind::Mouse ? "mouse" : "finger"}};
        case InputEvent::Kind::PointerMove:
            return {{"op", "move"}, {"at", PointJson(event.position)}};
        case InputEvent::Kind::PointerUp:
            return {{"op", "up"}};
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
            return {{"op", "key"}, {"key", event.key}, {"down", event.kind == InputEvent::Kind::KeyDown}};
        case InputEvent::Kind::FocusLost:
        case InputEvent::Kind::FocusGained:
            return {{"op", "focus"}, {"focused", event.kind == InputEvent::Kind::FocusGained}};
        case InputEvent::Kind::Look:
            return {{"op", "look"}, {"by", PointJson(event.position)}};
    }
    return {};
}

ordered PrefJson(const platform::PrefEntry& entry) {
    ordered value;
    // The visit stores whichever alternative the entry holds as a plain JSON value. The type goes
    // beside it because Pref chooses the alternative to restore from that name.
    std::visit([&value](const auto& v) { value = v; }, entry.value);
    return {{"key", entry.key}, {"type", platform::PrefTypeName(entry.Type())}, {"value", value}};
}

// Reads one line's fields, throwing UsageError with the file and line.
class LineReader {
public:
    LineReader(const std::string& file, int line)
        : _where("recording " + file + " line " + std::to_string(line) + ": ") {}

    // Being noreturn, it lets the checks below carry on as if the value were good, with no return
    // after a failure. ExitStatusOf turns the UsageError into one line and exit status 2.
    [[noreturn]] void Fail(const std::string& problem) const { throw UsageError(_where + problem); }

    // The presence test must come first, since operator[] on a const json has no defined result
    // for a missing key. The reference points into the parsed line and is valid only as long as
    // that is. A field holding null counts as present and is left to the typed readers to refuse.
    const json& Field(const json& object, const char* name) const {
        if (!object.is_object() || !object.contains(name)) {
            Fail(std::string("needs \"") + name + "\"");
        }
        return object[name];
    }
    float Float(const json& value, const std::string& what) const {
        if (!value.is_number()) {
            Fail(what + " must be a number");
        }
        // The range is tested as a double, before the conversion to float: 1e39 is a good double
        // but no float can hold it, so it stops here.
        if (!std::isfinite(value.get<double>()) ||
            std::abs(value.get<double>()) > std::numeric_limits<float>::max()) {
            Fail(what + " is out of range: " + value.dump() +
                 " is not a finite number a float can hold (at most 3.4e38 either way)");
        }
        return value.get<float>();
    }
    platform::Vec2 Point(const json& value, const std::string& what) const {
        if (!value.is_array() || value.size() != 2) {
            Fail(what + " must be [x, y]");
        }
        return platform::Vec2(Float(value[0], what), Float(value[1], what));
    }
    std::string String(const json& value, const std::string& what) const {
        if (!value.is_string()) {
            Fail(what + " must be a string");
        }
        return value.get<std::string>();
    }
    bool Bool(const json& value, const std::string& what) const {
        if (!value.is_boolean()) {
            Fail(what + " must be true or false");
        }
        return value.get<bool>();
    }

    // Reads what EventJson writes, choosing the fields to require by "op". Names it does not look
    // for are ignored, so an extra field in an entry does no harm.
    InputEvent Event(const json& entry) const {
        const std::string op = String(Field(entry, "op"), "\"op\"");
        InputEvent event;
        if (op == "down") {
            event.kind = InputEvent::Kind::PointerDown;
            event.position = Point(Field(entry, "at"), "\"at\"");
            const std::string device = String(Field(entry, "device"), "\"device\"");
            if (device != "mouse" && device != "finger") {
                Fail("\"device\" must be \"mouse\" or \"finger\", not \"" + device + "\"");
            }
            event.pointer = device == "mouse" ? platform::PointerKind::Mouse : platform::PointerKind::Finger;
        } else if (op == "move") {
            event.kind = InputEvent::Kind::PointerMove;
            event.position = Point(Field(entry, "at"), "\"at\"");
        } else if (op == "up") {
            event.kind = InputEvent::Kind::PointerUp;
        } else if (op == "key") {
            event.key = String(Field(entry, "key"), "\"key\"");
            event.kind =
                Bool(Field(entry, "down"), "\"down\"") ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
        } else if (op == "focus") {
            event.kind = Bool(Field(entry, "focused"), "\"focused\"") ? InputEvent::Kind::FocusGained
                                                                      : InputEvent::Kind::FocusLost;
        } else if (op == "look") {
            event.kind = InputEvent::Kind::Look;
            event.position = Point(Field(entry, "by"), "\"by\"");
            // EventJson writes no device for a look, so the pointer is set here rather than left
            // at its default.
            event.pointer = platform::PointerKind::Mouse;
        } else {
            Fail("unknown input \"" + op + "\" (down, move, up, key, focus, look)");
        }
        return event;
    }

    platform::PrefEntry Pref(const json& entry) const {
        platform::PrefEntry pref;
        pref.key = String(Field(entry, "key"), "a saved key");
        const std::string type = String(Field(entry, "type"), "\"type\" of " + pref.key);
        const json& value = Field(entry, "value");
        // The named type and the JSON value have to agree. Type "int" with 2.5 falls through to
        // the failure at the end, while type "float" takes a whole number such as 3.
        if (type == "int" && value.is_number_integer() && value >= std::numeric_limits<int>::min() &&
            value <= std::numeric_limits<int>::max()) {
            pref.value = value.get<int>();
        } else if (type == "float" && value.is_number()) {
            pref.value = Float(value, "the value of " + pref.key);
        } else if (type == "string" && value.is_string()) {
            pref.value = value.get<std::string>();
        } else {
            Fail("the saved key " + pref.key + " has no " + type + " value (int, float or string)");
        }
        return pref;
    }

    // The order matters: the mark is tested before anything else, then the format, and only then
    // the other fields, so a newer recording is reported as newer and not as having a bad field.
    void Header(const json& header, Recording& recording, const std::string& file) const {
        if (!header.is_object() || header.value("recording", "") != kMark) {
            Fail(
                "not a freezeshot recording (its first line must be the header that `play --record` writes)");
        }
        const json& format = Field(header, "format");
        if (!format.is_number_integer() || format < 1) {
            Fail("\"format\" must be a whole number from 1");
        }
        // Thrown directly instead of through Fail, because the trouble is the whole file's format
        // and a line number would mislead.
        if (format > Recording::kFormat) {
            throw UsageError(
                "recording " + file + " is in format " + format.dump() +
                ", newer than this freezeshot replays (format " + std::to_string(Recording::kFormat) +
                "); replay it with the version that made it (" + header.value("madeBy", "unknown") + ")");
        }
        recording.madeBy = header.value("madeBy", "");
        const json& seed = Field(header, "seed");
        // Digits without a sign parse as unsigned, so the full 64-bit range is accepted; the
        // second test lets through a signed zero, "-0". A number past 64 bits parses as floating
        // point and is refused.
        if (!seed.is_number_unsigned() && !(seed.is_number_integer() && seed >= 0)) {
            Fail("\"seed\" must be a whole number from 0");
        }
        recording.seed = seed.get<std::uint64_t>();
        recording.date = String(Field(header, "date"), "\"date\"");
        if (!platform::Clock::ParseMoment(recording.date)) {
            Fail("\"date\" must be YYYY-MM-DDTHH:MM, not \"" + recording.date + "\"");
        }
        const json& scene = Field(header, "startScene");
        // This bounds the number but does not know the build's scenes; StartScene is what compares
        // an index with those.
        if (!scene.is_number_integer() || scene < 0 || scene > 1000) {
            Fail("\"startScene\" must be a scene number");
        }
        recording.startScene = scene.get<int>();
        recording.screen = Screen(Field(header, "screen"));
        const json& sets = Field(header, "sets");
        if (!sets.is_array()) {
            Fail("\"sets\" must be a list of Type.field=value");
        }
        // Only their being strings is checked here, not that they have the Type.field=value form.
        for (const json& set : sets) {
            recording.sets.push_back(String(set, "each of \"sets\""));
        }
        if (header.contains("dev")) {
            if (!header["dev"].is_boolean()) {
                Fail("\"dev\" must be true or false");
            }
            recording.dev = header["dev"].get<bool>();
        }
        // Whether the field is there decides, not the format number: when it is absent, the
        // default in Recording stands.
        if (header.contains("touchScreen")) {
            recording.touchScreen = Bool(header["touchScreen"], "\"touchScreen\"");
        }
        if (header.contains("rumble")) {
            recording.rumble = Bool(header["rumble"], "\"rumble\"");
        }
        const json& prefs = Field(header, "prefs");
        if (!prefs.is_array()) {
            Fail("\"prefs\" must be a list of saved keys");
        }
        for (const json& pref : prefs) {
            recording.prefs.push_back(Pref(pref));
        }
        // A fault in the digest arrives as a DataError; passing its problem to Fail gives it the
        // file and line that the other messages have.
        try {
            recording.assets = platform::AssetsDigest::FromJson(Field(header, "assets"), file);
        } catch (const platform::DataError& e) {
            Fail("\"assets\": " + e.Problem());
        }
    }

    // Shared by the header and by frames that change the size. The bounds are inclusive and
    // fractions are allowed: 1280.5x720 passes, 0.5x720 does not.
    platform::Vec2 Screen(const json& value) const {
        const platform::Vec2 size = Point(value, "\"screen\"");
        if (size.x < 1.0f || size.y < 1.0f || size.x > 16384.0f || size.y > 16384.0f) {
            Fail("\"screen\" must be a size from 1x1 to 16384x16384");
        }
        return size;
    }

    // Just "dt" is required. Without "screen" the optional stays empty, meaning the size did not
    // change, and without "in" the frame has no input.
    Recording::Frame Frame(const json& entry) const {
        Recording::Frame frame;
        const json& dt = Field(entry, "dt");
        // The steps a window run takes (at most a tenth of a second), with
        // room for any that --dt allows.
        if (!dt.is_number() || !(dt.get<double>() >= 1e-4 && dt.get<double>() <= 1.0)) {
            Fail("\"dt\" must be a step from 0.0001 to 1 second");
        }
        frame.dt = dt.get<double>();
        if (entry.contains("screen")) {
            frame.screen = Screen(entry["screen"]);
        }
        if (entry.contains("in")) {
            if (!entry["in"].is_array()) {
                Fail("\"in\" must be a list of input");
            }
            for (const json& event : entry["in"]) {
                frame.input.push_back(Event(event));
            }
        }
        return frame;
    }

private:
    std::string _where;
};

// The next line of `in` (without its end) into `text`; false at the end of
// the file. A line is never read past `limit` bytes: one longer stops there,
// with `tooLong` set, so a file without line ends costs no more memory.
bool ReadLine(std::istream& in, std::string& text, std::size_t limit, bool& tooLong) {
    text.clear();
    tooLong = false;
    std::streambuf& buffer = *in.rdbuf();
    for (;;) {
        const int c = buffer.sbumpc();
        // A last line without a line end is still returned; the next call then finds the end with
        // nothing collected and returns false. A blank line returns true with empty text, which
        // Load refuses as not a JSON object.
        if (c == std::char_traits<char>::eof()) {
            return !text.empty();
        }
        if (c == '\n') {
            return true;
        }
        // Tested before the byte is added, so a line of exactly `limit` bytes passes. With a limit
        // of 4, "abcd" and its line end are accepted, while the "e" of "abcde" sets `tooLong`.
        if (text.size() >= limit) {
            tooLong = true;
            return true;
        }
        text.push_back(static_cast<char>(c));
    }
}

std::string Bytes(std::uintmax_t bytes) {
    return std::to_string(bytes) + " bytes";
}

}  // namespace

Recording Recording::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    std::error_code ec;
    // Tested before opening because on some systems a folder opens without an error. With the
    // error code overload a missing path gives false instead of throwing, and the open below
    // reports it.
    if (std::filesystem::is_directory(file, ec)) {
        throw UsageError("recording " + name + ": is a folder, not a file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw UsageError("recording " + name + ": cannot be read");
    }
    const auto tooBig = [&name] {
        return UsageError("recording " + name + ": longer than the limit of " + Bytes(kMaxFileBytes) +
                          " a replay reads");
    };
    if (std::filesystem::is_regular_file(file, ec) && std::filesystem::file_size(file, ec) > kMaxFileBytes) {
        throw tooBig();
    }
    Recording recording;
    int lineNumber = 0;
    std::uintmax_t read = 0;
    std::string text;
    for (bool tooLong = false; ReadLine(in, text, kMaxLineBytes, tooLong);) {
        ++lineNumber;
        const LineReader line(name, lineNumber);
        if (tooLong) {
            line.Fail("longer than the limit of " + Bytes(kMaxLineBytes) + " a line");
        }
        // A file that grows while it is read, or is not a file at all.
        read += text.size() + 1;
        // Each line is counted with a line end, which the last one may lack. A file of exactly
        // kMaxFileBytes without a final line end counts one byte too many, hence the + 1.
        if (read > kMaxFileBytes + 1) {
            throw tooBig();
        }
        // With exceptions off, bad JSON comes back as a discarded value, so it can be reported
        // with its line number.
        const json entry = json::parse(text, nullptr, false);
        if (entry.is_discarded() || !entry.is_object()) {
            line.Fail("not a JSON object");
        }
        if (lineNumber == 1) {
            line.Header(entry, recording, name);
            continue;
        }
        if (recording.frames.size() >= static_cast<std::size_t>(kMaxFrames)) {
            line.Fail("more than the limit of " + std::to_string(kMaxFrames) + " frames");
        }
        recording.frames.push_back(line.Frame(entry));
    }
    if (in.bad()) {
        throw UsageError("recording " + name + ": cannot be read");
    }
    // A header with no frames after it is accepted and gives an empty list; this refuses a file
    // that yielded no line at all.
    if (lineNumber == 0) {
        throw UsageError("recording " + name + ": is empty");
    }
    return recording;
}

// The file is opened from _file after the argument was moved into it, so _file must stay declared
// before _out. Opening empties an existing file. _screen starts as the header's size, the one the
// first frame is compared with.
RecordingWriter::RecordingWriter(std::string file, const Recording& start)
    : _file(std::move(file)), _out(_file, std::ios::binary | std::ios::trunc), _screen(start.screen) {
    if (!_out) {
        throw UsageError("--record " + _file + ": cannot be written");
    }
    // Made an array explicitly, so that no saved keys are written as [] and not as null, which
    // Header would refuse.
    ordered prefs = ordered::array();
    for (const platform::PrefEntry& entry : start.prefs) {
        prefs.push_back(PrefJson(entry));
    }
    const ordered header = {{"recording", kMark},
                            {"format", Recording::kFormat},
                            {"madeBy", start.madeBy},
                            {"seed", start.seed},
                            {"date", start.date},
                            {"startScene", start.startScene},
                            {"screen", PointJson(start.screen)},
                            {"sets", start.sets},
                            {"dev", start.dev},
                            {"touchScreen", start.touchScreen},
                            {"rumble", start.rumble},
                            {"prefs", prefs},
                            {"assets", start.assets.ToJson()}};
    // An indent of -1 keeps the object on one line, and line ends inside strings are escaped, so
    // one object is one line. Bytes that are not valid UTF-8 are replaced rather than making dump
    // throw.
    WriteLine(header.dump(-1, ' ', false, ordered::error_handler_t::replace));
}

void RecordingWriter::WriteFrame(double dt, platform::Vec2 screen, const std::vector<InputEvent>& input) {
    ordered line = {{"dt", dt}};
    // The size is written only when it differs from the last one written. After a 1280x720 header,
    // frames at 1280x720, 1920x1080 and 1920x1080 carry "screen" on the second alone, so a reader
    // must carry the size forward.
    if (screen != _screen) {
        line["screen"] = PointJson(screen);
        _screen = screen;
    }
    if (!input.empty()) {
        ordered events = ordered::array();
        for (const InputEvent& event : input) {
            events.push_back(EventJson(event));
        }
        line["in"] = std::move(events);
    }
    WriteLine(line.dump(-1, ' ', false, ordered::error_handler_t::replace));
}

void RecordingWriter::WriteLine(const std::string& line) {
    // A recording no replay would read is refused as it is made, not when
    // someone tries to play it back.
    if (line.size() > Recording::kMaxLineBytes) {
        throw UsageError("--record " + _file + ": a line of " + Bytes(line.size()) + " passes the limit of " +
                         Bytes(Recording::kMaxLineBytes) + " a replay reads");
    }
    // Counted as Load counts, with the line end, and before writing: a line that would pass the
    // limit never reaches the file, and the lines before it stay within what Load accepts.
    _written += line.size() + 1;
    if (_written > Recording::kMaxFileBytes) {
        throw UsageError("--record " + _file + ": the session passed the longest recording a replay reads (" +
                         Bytes(Recording::kMaxFileBytes) + ")");
    }
    _out << line << '\n';
    // Flushes and tests the stream after every line, so a full disk ends the session at the line
    // that did not fit.
    CheckWritten(_out, _file, "--record");
}

}  // namespace app
