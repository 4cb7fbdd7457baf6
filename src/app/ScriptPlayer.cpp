#include "app/ScriptPlayer.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Engine.h"
#include "platform/input/Input.h"

namespace app {

using nlohmann::json;
using platform::Vec2;

namespace {

// Game time is a sum of float steps; an event at t = 6.0 belongs to the frame
// whose clock reads 5.9999999.
constexpr double kTimeSlack = 1e-6;
// A target the view cannot reach (behind a wall, past the vertical limit)
// must not hold the rest of the script for ever.
constexpr double kAimTimeout = 10.0;

const std::vector<std::pair<std::string, ScriptEvent::Op>> kOps = {
    {"tap", ScriptEvent::Op::Tap},         {"press", ScriptEvent::Op::Press}, {"move", ScriptEvent::Op::Move},
    {"release", ScriptEvent::Op::Release}, {"key", ScriptEvent::Op::Key},     {"aim", ScriptEvent::Op::Aim},
    {"focus", ScriptEvent::Op::Focus},
};

}  // namespace

std::vector<ScriptEvent> ScriptPlayer::Load(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        throw ScriptError("script " + file.string() + ": is a folder, not a file");
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw ScriptError("script " + file.string() + ": cannot be read");
    }
    // Read up to the limit and one byte more: a device or a pipe that never
    // ends (/dev/zero) is refused as soon as it is too long.
    std::string text(kMaxBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) {
        throw ScriptError("script " + file.string() + ": cannot be read");
    }
    text.resize(static_cast<size_t>(in.gcount()));
    if (text.size() > kMaxBytes) {
        throw ScriptError("script " + file.string() + ": longer than the limit of " +
                          std::to_string(kMaxBytes) + " bytes");
    }
    return Parse(text, file.string());
}

std::vector<ScriptEvent> ScriptPlayer::Parse(const std::string& text, const std::string& fileName) {
    std::vector<ScriptEvent> events;
    std::istringstream lines(text);
    std::string lineText;
    int lineNumber = 0;
    while (std::getline(lines, lineText)) {
        ++lineNumber;
        if (lineNumber > kMaxLines) {
            throw ScriptError("script " + fileName + ": more than the limit of " + std::to_string(kMaxLines) +
                              " lines");
        }
        const std::string where = "script " + fileName + " line " + std::to_string(lineNumber) + ": ";
        if (lineText.find_first_not_of(" \t\r") == std::string::npos) {
            continue;
        }
        const json entry = json::parse(lineText, nullptr, false);
        if (entry.is_discarded() || !entry.is_object()) {
            throw ScriptError(where + "not a JSON object");
        }
        ScriptEvent event;
        event.line = lineNumber;
        if (!entry.contains("op") || !entry["op"].is_string()) {
            throw ScriptError(where + "needs an \"op\"");
        }
        const std::string op = entry["op"].get<std::string>();
        auto found =
            std::find_if(kOps.begin(), kOps.end(), [&](const auto& pair) { return pair.first == op; });
        if (found == kOps.end()) {
            // NOLINTNEXTLINE(performance-inefficient-string-concatenation): once, on the way out.
            throw ScriptError(where + "unknown op '" + op + "'");
        }
        event.op = found->second;
        if (entry.contains("t")) {
            if (!entry["t"].is_number() || entry["t"].get<double>() < 0.0) {
                throw ScriptError(where + "\"t\" must be a number of seconds, 0 or more");
            }
            event.time = entry["t"].get<double>();
        } else if (entry.contains("f")) {
            if (!entry["f"].is_number_integer() || entry["f"].get<std::int64_t>() < 1) {
                throw ScriptError(where + "\"f\" must be a frame number, 1 or more");
            }
            event.frame = entry["f"].get<std::int64_t>();
        } else {
            throw ScriptError(where + "needs a time \"t\" or a frame \"f\"");
        }
        auto needString = [&](const char* key) {
            if (!entry.contains(key) || !entry[key].is_string() || entry[key].get<std::string>().empty()) {
                throw ScriptError(where + op + " needs a \"" + key + "\" string");
            }
            return entry[key].get<std::string>();
        };
        if (entry.contains("device")) {
            const bool pointerOp = event.op == ScriptEvent::Op::Press || event.op == ScriptEvent::Op::Move ||
                                   event.op == ScriptEvent::Op::Release || event.op == ScriptEvent::Op::Tap ||
                                   event.op == ScriptEvent::Op::Aim;
            const json& device = entry["device"];
            if (!pointerOp) {
                throw ScriptError(where + op + " takes no \"device\"");
            }
            if (device == "finger") {
                event.device = platform::PointerKind::Finger;
            } else if (device == "mouse") {
                event.device = platform::PointerKind::Mouse;
            } else {
                throw ScriptError(where + "\"device\" must be \"finger\" or \"mouse\"");
            }
        }
        switch (event.op) {
            case ScriptEvent::Op::Press:
            case ScriptEvent::Op::Move:
                for (const char* axis : {"x", "y"}) {
                    if (!entry.contains(axis) || !entry[axis].is_number() ||
                        entry[axis].get<double>() < 0.0 || entry[axis].get<double>() > 1.0) {
                        throw ScriptError(where + op + " needs \"" + axis +
                                          "\" from 0 to 1 (a fraction of the screen)");
                    }
                }
                event.point = Vec2(entry["x"].get<float>(), entry["y"].get<float>());
                break;
            case ScriptEvent::Op::Tap:
                event.name = needString("widget");
                break;
            case ScriptEvent::Op::Aim:
                event.name = needString("target");
                if (entry.contains("part")) {
                    event.part = needString("part");
                }
                break;
            case ScriptEvent::Op::Key:
                event.name = needString("key");
                if (entry.contains("down") && !entry["down"].is_boolean()) {
                    throw ScriptError(where + "\"down\" must be true or false");
                }
                event.down = entry.value("down", true);
                break;
            case ScriptEvent::Op::Focus:
                if (!entry.contains("focused") || !entry["focused"].is_boolean()) {
                    throw ScriptError(where + "focus needs \"focused\": true or false");
                }
                event.focused = entry["focused"].get<bool>();
                break;
            case ScriptEvent::Op::Release:
                break;
        }
        events.push_back(event);
    }
    // Frame-numbered and timed events keep their written order among equals.
    return events;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, ScriptHooks hooks, std::string fileName)
    : _events(std::move(events)), _hooks(std::move(hooks)), _fileName(std::move(fileName)) {}

bool ScriptPlayer::Due(const ScriptEvent& event, const platform::Engine& engine) const {
    const auto& time = engine.GetTime();
    if (event.frame >= 0) {
        return time.FrameCount() >= event.frame;
    }
    return time.GameTime() + kTimeSlack >= event.time;
}

bool ScriptPlayer::WaitsForGameTime(const platform::Engine& engine) const {
    if (_releaseNext) {
        return false;
    }
    if (_aiming || _next >= _events.size()) {
        return true;
    }
    const ScriptEvent& next = _events[_next];
    return next.frame < 0 && engine.GetTime().GameTime() + kTimeSlack < next.time;
}

void ScriptPlayer::Fail(const ScriptEvent& event, const std::string& problem) const {
    throw ScriptError("script " + _fileName + " line " + std::to_string(event.line) + ": " + problem);
}

void ScriptPlayer::BeginFrame(platform::Engine& engine) {
    auto* input = engine.GetSystem<platform::Input>();
    if (input == nullptr) {
        return;
    }
    if (_releaseNext) {
        Feed(engine, PointerAction::Up, input->FedPointerPosition(), _tapDevice);
        _releaseNext = false;
        return;  // the next event waits a frame, so a tap is always a whole press and release
    }
    if (_aiming) {
        if (!_hooks.aimStep) {
            Fail(*_aiming, "aim is not available in this scene");
        }
        const ScriptHooks::AimResult step = _hooks.aimStep(engine, *_aiming);
        if (step.pointerTo) {
            Feed(engine, step.press ? PointerAction::Down : PointerAction::Move, *step.pointerTo,
                 _aiming->device.value_or(platform::PointerKind::Finger));
        }
        switch (step.state) {
            case ScriptHooks::AimState::Turning:
                if (engine.GetTime().GameTime() - _aimStarted > kAimTimeout) {
                    Fail(*_aiming, "could not bring the view onto '" + _aiming->name + "' within 10 seconds");
                }
                return;
            case ScriptHooks::AimState::NoSuchObject:
                Fail(*_aiming, "no object named '" + _aiming->name + "' to aim at");
            case ScriptHooks::AimState::NoSuchPart:
                Fail(*_aiming, "'" + _aiming->name + "' has no part '" + _aiming->part + "'");
            case ScriptHooks::AimState::NoAimControl:
                Fail(*_aiming, "this scene has no aim control to aim with");
            case ScriptHooks::AimState::OnTarget:
                _aiming.reset();
                break;
        }
    }
    while (_next < _events.size() && Due(_events[_next], engine)) {
        const ScriptEvent event = _events[_next++];
        Apply(event, engine);
        if (_releaseNext || _aiming) {
            return;
        }
    }
}

void ScriptPlayer::Feed(platform::Engine& engine, PointerAction action, Vec2 point,
                        platform::PointerKind kind) {
    auto& input = *engine.GetSystem<platform::Input>();
    if (kind == platform::PointerKind::Mouse) {
        point = glm::floor(point + 0.5f);  // a mouse lands on whole pixels
        if (_mouseFeed) {
            _mouseFeed(action, point);
            return;
        }
    }
    switch (action) {
        case PointerAction::Down:
            input.PointerDown(point, kind);
            break;
        case PointerAction::Move:
            input.PointerMove(point);
            break;
        case PointerAction::Up:
            input.PointerUp();
            break;
    }
}

void ScriptPlayer::Apply(const ScriptEvent& event, platform::Engine& engine) {
    auto& input = *engine.GetSystem<platform::Input>();
    const Vec2 screen = engine.ScreenSize();
    const platform::PointerKind device = event.device.value_or(platform::PointerKind::Finger);
    switch (event.op) {
        case ScriptEvent::Op::Press:
            Feed(engine, PointerAction::Down, event.point * screen, device);
            break;
        case ScriptEvent::Op::Move:
            Feed(engine, PointerAction::Move, event.point * screen,
                 event.device.value_or(input.FedPointerKind()));
            break;
        case ScriptEvent::Op::Release:
            Feed(engine, PointerAction::Up, input.FedPointerPosition(),
                 event.device.value_or(input.FedPointerKind()));
            break;
        case ScriptEvent::Op::Key:
            if (event.down) {
                input.KeyDown(event.name);
            } else {
                input.KeyUp(event.name);
            }
            break;
        case ScriptEvent::Op::Focus:
            input.WindowFocus(event.focused);
            break;
        case ScriptEvent::Op::Tap: {
            std::optional<Vec2> centre =
                _hooks.widgetCentre ? _hooks.widgetCentre(engine, event.name) : std::nullopt;
            if (!centre) {
                Fail(event, "no active widget named '" + event.name + "'");
            }
            Feed(engine, PointerAction::Down, *centre, device);
            _tapDevice = device;
            _releaseNext = true;
            break;
        }
        case ScriptEvent::Op::Aim:
            if (!input.PointerIsDown()) {
                Feed(engine, PointerAction::Down, screen * 0.5f, device);
            }
            _aiming = event;
            _aimStarted = engine.GetTime().GameTime();
            break;
    }
}

}  // namespace app
