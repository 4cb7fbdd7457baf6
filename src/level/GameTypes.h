#pragma once

#include "platform/core/FieldVisitor.h"

namespace game {

// A level is in Pause from set-up until it starts, in Play while it runs (the
// boss phase included) and in GameEnd after any ending; Boss is never entered.
enum class GameState { Play = 0, Pause = 1, Boss = 2, GameEnd = 3 };
enum class LightState { Green = 0, Red = 1 };
enum class TouchState { TouchEnabled = 0, TouchDisabled = 1 };

const char* GameStateName(GameState state);
const char* LightStateName(LightState state);

inline const platform::EnumNames kGameStateNames{{"Play", "Pause", "Boss", "GameEnd"}};
inline const platform::EnumNames kLightStateNames{{"Green", "Red"}};
inline const platform::EnumNames kTouchStateNames{{"TouchEnabled", "TouchDisabled"}};

}  // namespace game
