#pragma once

#include <cstdint>

namespace platform {

// The frame clock. Game time advances by the scaled frame time, once per
// frame, at the start of the frame; a time scale of 0 stops it. While paused
// frames still count and keep their unscaled step (for what runs in real
// time, the advertisements and the pause panel), but game time stands still
// and the frame time is 0.
class Time {
public:
    float DeltaTime() const { return _deltaTime; }
    float UnscaledDeltaTime() const { return _unscaledDeltaTime; }
    double GameTime() const { return _gameTime; }
    // A reference that stays valid, for the routine scheduler.
    const double& GameTimeRef() const { return _gameTime; }
    std::int64_t FrameCount() const { return _frameCount; }
    const std::int64_t& FrameCountRef() const { return _frameCount; }

    float TimeScale() const { return _timeScale; }
    void SetTimeScale(float scale) { _timeScale = scale < 0.0f ? 0.0f : scale; }

    // What the game asks for; the windowed loop paces itself by it.
    int TargetFrameRate() const { return _targetFrameRate; }
    void SetTargetFrameRate(int fps) { _targetFrameRate = fps; }

    bool Paused() const { return _paused; }
    // The engine sets it between frames (Engine::RequestPause).
    void SetPaused(bool paused) { _paused = paused; }

    void BeginFrame(double rawStep) {
        _unscaledDeltaTime = static_cast<float>(rawStep);
        _deltaTime = _paused ? 0.0f : static_cast<float>(rawStep * _timeScale);
        _gameTime += _deltaTime;
        ++_frameCount;
    }

private:
    float _deltaTime = 0.0f;
    float _unscaledDeltaTime = 0.0f;
    double _gameTime = 0.0;
    std::int64_t _frameCount = 0;
    float _timeScale = 1.0f;
    int _targetFrameRate = -1;
    bool _paused = false;
};

}  // namespace platform
