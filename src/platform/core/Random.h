#pragma once

#include <cstdint>

namespace platform {

// The one seeded source of randomness (PCG32). Its draws are our own, not
// std:: distributions, so a seed gives the same sequence on every compiler
// and standard library.
class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }
    void Seed(std::uint64_t seed);

    std::uint32_t NextU32();
    // Uniform integer in [minInclusive, maxExclusive); max <= min gives min.
    int Range(int minInclusive, int maxExclusive);
    // Uniform integer in [minInclusive, maxInclusive], both ends possible.
    int RangeInclusive(int minInclusive, int maxInclusive);
    // Uniform float in [a, b], both ends possible.
    float Range(float a, float b);
    // Uniform float in [0, 1], both ends possible.
    float Value() { return Range(0.0f, 1.0f); }

    // Float draws pick one of kFloatSteps + 1 evenly spaced steps from a to
    // b; this maps a step to its value (step 0 is a, the last step b).
    static constexpr std::uint32_t kFloatSteps = 1u << 24;
    static float FloatAtStep(float a, float b, std::uint32_t step);

private:
    // Uniform in [0, bound) without modulo bias; bound 0 means the whole range.
    std::uint32_t Below(std::uint32_t bound);
    std::uint64_t _state = 0;
    std::uint64_t _increment = 0;
};

}  // namespace platform
