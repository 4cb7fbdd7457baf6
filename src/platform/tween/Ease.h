#pragma once

namespace platform {

// Shapes of a tween's progress over time. Every shape maps 0 to 0 and 1 to
// exactly 1, so a tween that ends lands on its target.
enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InSine, OutSine, InOutSine };

// `t` is clamped to [0, 1] first.
float ApplyEase(Ease ease, float t);

}  // namespace platform
