#pragma once

namespace game {

// The two shot sequences of the scoped rifles.
enum class RifleStyle {
    // Each press scopes in, each release fires; the scoped view is held for
    // postFireTime after the shot with touch input off, then dropped.
    SingleShot,
    // The first press scopes in, every release fires at once; the scope stays
    // up until the gun is put away, and touch input is never switched off.
    StayScoped,
};

// Whether "Reload" plays right after the shot.
enum class ReloadSound { Always, Never, UnlessRussian };

// Everything in which the five scoped rifles differ; the rest of their
// behaviour is ScopedRifle's, shared by all five.
struct RifleTraits {
    RifleStyle style;
    const char* gunSound;
    // The sound played instead of gunSound when `russian` is set; null for a
    // rifle without a `russian` field.
    const char* russianGunSound;
    ReloadSound reload;

    bool HasRussianField() const { return russianGunSound != nullptr; }
    bool SingleShot() const { return style == RifleStyle::SingleShot; }
};

// The family's table of differences, in one place.
namespace rifles {
inline constexpr RifleTraits kSniper{RifleStyle::SingleShot, "Sniper", "ClassicRussian",
                                     ReloadSound::UnlessRussian};
inline constexpr RifleTraits kPunisher{RifleStyle::SingleShot, "Punisher", nullptr, ReloadSound::Always};
inline constexpr RifleTraits kHeadbanger{RifleStyle::StayScoped, "Headbanger", nullptr, ReloadSound::Always};
inline constexpr RifleTraits kSerialKiller{RifleStyle::StayScoped, "SerialKiller", nullptr,
                                           ReloadSound::Never};
inline constexpr RifleTraits kSerialNightmare{RifleStyle::StayScoped, "SerialNightmare", nullptr,
                                              ReloadSound::Never};
// The rocket launcher plays its own sounds ("Boomstick" at launch,
// "BoomstickReload" when its fire-rate wait begins).
inline constexpr RifleTraits kBoomstick{RifleStyle::SingleShot, "Boomstick", nullptr, ReloadSound::Never};
}  // namespace rifles

}  // namespace game
