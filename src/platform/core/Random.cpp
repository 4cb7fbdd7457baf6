#include "platform/core/Random.h"

namespace platform {

void Random::Seed(std::uint64_t seed) {
    _state = 0;
    _increment = (seed << 1u) | 1u;
    NextU32();
    _state += seed + 0x853c49e6748fea9bULL;
    NextU32();
}

std::uint32_t Random::NextU32() {
    const std::uint64_t old = _state;
    _state = old * 6364136223846793005ULL + _increment;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::uint32_t Random::Below(std::uint32_t bound) {
    if (bound == 0) {
        return NextU32();
    }
    // Reject the top sliver that would make low values more likely.
    const std::uint32_t threshold = (0u - bound) % bound;
    for (;;) {
        const std::uint32_t r = NextU32();
        if (r >= threshold) {
            return r % bound;
        }
    }
}

int Random::Range(int minInclusive, int maxExclusive) {
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) + Below(span));
}

int Random::RangeInclusive(int minInclusive, int maxInclusive) {
    if (maxInclusive <= minInclusive) {
        return minInclusive;
    }
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxInclusive) - minInclusive) + 1u;
    // span is 2^32 only for the full int range, which Below(0) covers.
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            Below(static_cast<std::uint32_t>(span)));
}

float Random::Range(float a, float b) {
    // Both ends are drawn as often as any other step.
    return FloatAtStep(a, b, Below(kFloatSteps + 1u));
}

float Random::FloatAtStep(float a, float b, std::uint32_t step) {
    if (step >= kFloatSteps) {
        return b;  // exactly, whatever rounding would make of a + (b - a)
    }
    return a + (b - a) * (static_cast<float>(step) / static_cast<float>(kFloatSteps));
}

}  // namespace platform
