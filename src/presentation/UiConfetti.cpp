/*
 * Builds a pool of hidden pieces once, then replays it as often as asked. Play shows the pieces
 * and sets the age to 0, Update advances the age and hands it to Place, and at the end of the
 * duration Update hides them again. An age below 0 means idle. Place computes each position
 * directly from the age, so the paths do not depend on the frame rate.
 */
#include "presentation/UiConfetti.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/Widget.h"

namespace game {

namespace {

constexpr float kPi = 3.14159265f;
constexpr int kMaxPieces = 200;

const platform::Vec4 kColours[] = {
    {0.98f, 0.33f, 0.45f, 1.0f}, {0.99f, 0.80f, 0.22f, 1.0f}, {0.30f, 0.78f, 0.98f, 1.0f},
    {0.45f, 0.90f, 0.45f, 1.0f}, {0.80f, 0.50f, 0.98f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f},
};

// A fixed scramble of (piece, play) into [0, 1): the burst varies between
// plays without touching the engine's random source.
float Hash01(int piece, int play, int salt) {
    std::uint32_t h = static_cast<std::uint32_t>(piece) * 747796405u +
                      static_cast<std::uint32_t>(play) * 2891336453u +
                      static_cast<std::uint32_t>(salt) * 277803737u;
    h ^= h >> 16;
    h *= 2246822519u;
    h ^= h >> 13;
    h *= 3266489917u;
    h ^= h >> 16;
    // Only 24 bits are kept because a float holds them exactly; the largest quotient therefore
    // stays below 1 instead of rounding up to it.
    return static_cast<float>(h & 0xffffffu) / static_cast<float>(0x1000000);
}

}  // namespace

void UiConfetti::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("count", count);
    fields.Field("duration", duration);
    fields.Field("speed", speed);
    fields.Field("gravity", gravity);
}

void UiConfetti::Awake() {
    // The count is read only here, so changing it later has no effect. A negative count gives no
    // pieces and 500 gives 200.
    const int pieces = std::clamp(count, 0, kMaxPieces);
    for (int i = 0; i < pieces; ++i) {
        platform::GameObject* piece =
            GetScene().CreateObject("Confetti_" + std::to_string(i), &GetGameObject());
        auto* widget = piece->AddComponent<platform::Widget>();
        // Sizes use play 0 while bursts count from 1, so a piece keeps its size, 10 to 18 wide and
        // 14 to 24 high, through every burst.
        widget->sizeDelta = {10.0f + 8.0f * Hash01(i, 0, 1), 14.0f + 10.0f * Hash01(i, 0, 2)};
        auto* image = piece->AddComponent<platform::Image>();
        image->SetColor(kColours[i % static_cast<int>(std::size(kColours))]);
        // Keeps flying pieces from catching clicks meant for the buttons beneath.
        image->raycastTarget = false;
        piece->SetActive(false);
        _pieces.emplace_back(widget);
    }
}

void UiConfetti::Play() {
    ++_playCount;
    _age = 0.0f;
    for (const auto& piece : _pieces) {
        if (platform::Widget* w = piece.Get()) {
            w->GetGameObject().SetActive(true);
        }
    }
    // Without this the pieces would show where the last burst left them, faded out, until the next
    // Update.
    Place(0.0f);
}

void UiConfetti::Update() {
    if (_age < 0.0f) {
        return;
    }
    _age += GetTime().DeltaTime();
    if (_age >= duration) {
        _age = -1.0f;
        for (const auto& piece : _pieces) {
            if (platform::Widget* w = piece.Get()) {
                w->GetGameObject().SetActive(false);
            }
        }
        return;
    }
    Place(_age);
}

void UiConfetti::Place(float age) {
    // The lower bound avoids a division by zero when the duration is 0.
    const float fade = 1.0f - age / std::max(duration, 0.01f);
    for (int i = 0; i < static_cast<int>(_pieces.size()); ++i) {
        platform::Widget* w = _pieces[static_cast<size_t>(i)].Get();
        if (w == nullptr) {
            continue;
        }
        // Thrown upwards in a fan of +-70 degrees around straight up.
        const float angle = (Hash01(i, _playCount, 3) - 0.5f) * (140.0f * kPi / 180.0f);
        // Speeds run from half to one and a half times the set value: 350 to 1050 for 700.
        const float v = speed * (0.5f + Hash01(i, _playCount, 4));
        const float x = std::sin(angle) * v * age;
        // The angle is measured from straight up, so sine gives the sideways part. A piece going
        // straight up at 700 against gravity 900 is at 250 after one second.
        const float y = std::cos(angle) * v * age - 0.5f * gravity * age * age;
        w->SetAnchoredPosition({x, y});
        w->GetTransform().SetLocalEulerAngles(
            {0.0f, 0.0f, (Hash01(i, _playCount, 5) - 0.5f) * 1440.0f * age});
        if (auto* image = w->GetGameObject().GetComponent<platform::Image>()) {
            platform::Vec4 colour = image->Color();
            // The factor keeps pieces opaque for the first third of the burst. At 1.2 of 1.6
            // seconds fade is 0.25 and alpha 0.375.
            colour.a = std::clamp(fade * 1.5f, 0.0f, 1.0f);
            image->SetColor(colour);
        }
    }
}

}  // namespace game
