#include "app/SessionRecorder.h"

#include <ctime>

#include "platform/core/Engine.h"
#include "platform/data/Assets.h"

namespace app {

namespace {

std::string MinuteOf(const std::tm& moment) {
    char text[32];
    return std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M", &moment) > 0 ? text : "2025-01-01T12:00";
}

}  // namespace

SessionRecorder::SessionRecorder(platform::Engine& engine, const Options& options, const std::string& madeBy)
    : _engine(engine) {
    Recording start;
    start.madeBy = madeBy;
    start.seed = options.seed.value();
    start.date = MinuteOf(engine.GetClock().LocalNow());
    // The replay reads the moment as --date does; the session reads the same.
    engine.SetClock(platform::Clock::Fixed(platform::Clock::ParseMoment(start.date).value()));
    start.startScene = options.startScene;
    start.screen = engine.ScreenSize();
    start.sets = options.sets;
    start.dev = options.dev;
    start.touchScreen = engine.GetDevices().touchScreen;
    start.rumble = engine.GetDevices().rumble;
    start.prefs = engine.GetPrefs().List();
    start.assets =
        platform::AssetsDigest::Of(engine.GetSystem<platform::Assets>()->GetResources().AssetsDir());
    _writer = std::make_unique<RecordingWriter>(options.recordFile, start);
    engine.GetSystem<platform::Input>()->SetConsumedListener(
        [this](const std::vector<platform::InputEvent>& input) {
            _input.insert(_input.end(), input.begin(), input.end());
        });
}

SessionRecorder::~SessionRecorder() {
    _engine.GetSystem<platform::Input>()->SetConsumedListener(nullptr);
}

void SessionRecorder::EndFrame(double dt) {
    _writer->WriteFrame(dt, _engine.ScreenSize(), _input);
    _input.clear();
}

}  // namespace app
