#include "platform/render/components/Beam.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace platform {

void Beam::DescribeFields(FieldVisitor& fields) {
    fields.Field("length", length);
    fields.Field("width", width);
    fields.Field("color", color);
    fields.Field("coreColor", coreColor);
    fields.Field("density", density);
    fields.Field("maxPoints", maxPoints);
    fields.Field("fadeSeconds", fadeSeconds);
    fields.Field("additive", additive);
}

void Beam::OnEnable() {
    _enabledAt = GetTime().GameTime();
}

void Beam::AimAt(const Vec3& worldPoint) {
    Transform& t = GetTransform();
    const Vec3 offset = worldPoint - t.Position();
    const float reach = glm::length(offset);
    if (reach > 0.0f) {
        t.SetRotation(LookRotation(offset / reach));
    }
    length = reach;
}

void Beam::DisablePrepare() {
    if (!_fading) {
        _fading = true;
        _fadeStartedAt = GetTime().GameTime();
    }
}

float Beam::Strength() const {
    if (!_fading) {
        return 1.0f;
    }
    const double gone = GetTime().GameTime() - _fadeStartedAt;
    return fadeSeconds <= 0.0f ? 0.0f : std::clamp(1.0f - static_cast<float>(gone) / fadeSeconds, 0.0f, 1.0f);
}

int Beam::PointCount() const {
    const float wanted = std::max(length, 0.0f) * std::max(density, 0.0f);
    return std::clamp(static_cast<int>(wanted), 0, std::max(maxPoints, 0));
}

double Beam::Age() const {
    return GetTime().GameTime() - _enabledAt;
}

void LaserBeam::EmitParticles(std::vector<Particle>& out) const {
    const float strength = Strength();
    const int n = PointCount();
    if (strength <= 0.0f || n == 0) {
        return;
    }
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position();
    const Vec3 forward = t.Forward();
    const float age = static_cast<float>(Age());
    for (int i = 0; i < n; ++i) {
        const float along = length * (static_cast<float>(i) + 0.5f) / static_cast<float>(n);
        const float shimmer = 0.75f + 0.25f * std::sin(age * 40.0f + static_cast<float>(i) * 1.7f);
        Particle glow;
        glow.position = origin + forward * along;
        glow.size = width * 2.5f * shimmer * strength;
        glow.color = Vec4(Vec3(color), color.a * strength * 0.6f);
        out.push_back(glow);
        Particle core = glow;
        core.size = width * strength;
        core.color = Vec4(Vec3(coreColor), coreColor.a * strength);
        out.push_back(core);
    }
}

void PulseBeam::DescribeFields(FieldVisitor& fields) {
    Beam::DescribeFields(fields);
    fields.Field("flowSpeed", flowSpeed);
    fields.Field("swell", swell);
}

void PulseBeam::EmitParticles(std::vector<Particle>& out) const {
    const float strength = Strength();
    const int n = PointCount();
    if (strength <= 0.0f || n == 0 || length <= 0.0f) {
        return;
    }
    const Transform& t = GetTransform();
    const Vec3 origin = t.Position();
    const Vec3 forward = t.Forward();
    const Vec3 side = t.Right();
    const Vec3 up = t.Up();
    const float flow = static_cast<float>(Age()) * flowSpeed;
    const float step = length / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        // Each point slides out along the beam and wraps round to the source.
        const float along = std::fmod(static_cast<float>(i) * step + flow, length);
        const float f = along / length;
        const float wobble = std::sin(static_cast<float>(i) * 2.3f + flow * 0.5f);
        Particle pulse;
        pulse.position =
            origin + forward * along +
            (side * wobble + up * std::cos(static_cast<float>(i) * 1.3f)) * (width * swell * 0.3f * f);
        pulse.size = width * (1.0f + swell * f) * strength;
        pulse.color = glm::mix(coreColor, color, f);
        pulse.color.a *= strength * (1.0f - 0.6f * f);
        out.push_back(pulse);
    }
}

}  // namespace platform
