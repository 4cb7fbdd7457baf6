#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/components/ParticleEffect.h"

using namespace platform;

namespace {

class ParticleBurstTest : public ::testing::Test {
protected:
    void SetUp() override {
        effect = engine.ActiveScene().CreateObject("Blood")->AddComponent<ParticleEffect>();
        effect->count = 50;
        effect->duration = 1.0f;
        effect->gravity = 0.0f;
    }
    std::vector<Particle> Emit(float age, int play, std::uint32_t salt = 7) {
        std::vector<Particle> out;
        ParticleBurst::Emit(*effect, age, play, salt, Vec3(0.0f), IdentityQuat(), out);
        return out;
    }
    Engine engine;
    ParticleEffect* effect = nullptr;
};

TEST_F(ParticleBurstTest, TheSamePlayLooksTheSameAndAnotherPlayDiffers) {
    const auto a = Emit(0.2f, 3);
    const auto b = Emit(0.2f, 3);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].position, b[i].position);
    }
    const auto other = Emit(0.2f, 4);
    ASSERT_FALSE(other.empty());
    EXPECT_NE(a.front().position, other.front().position);
    const auto elsewhere = Emit(0.2f, 3, 8);
    EXPECT_NE(a.front().position, elsewhere.front().position);
}

TEST_F(ParticleBurstTest, ParticlesLiveNoLongerThanThePlay) {
    EXPECT_EQ(Emit(0.01f, 1).size(), 50u);
    const std::size_t halfway = Emit(0.75f, 1).size();
    EXPECT_GT(halfway, 0u);
    EXPECT_LT(halfway, 50u);
    EXPECT_TRUE(Emit(1.0f, 1).empty());
    EXPECT_TRUE(Emit(-0.1f, 1).empty());
}

TEST_F(ParticleBurstTest, TheLookFollowsTheFields) {
    effect->spread = 10.0f;
    effect->speed = 4.0f;
    effect->startColor = Vec4(1.0f, 0.0f, 0.0f, 1.0f);
    effect->endColor = Vec4(0.0f, 0.0f, 1.0f, 0.0f);
    effect->startSize = 0.2f;
    effect->endSize = 0.2f;
    std::vector<Particle> out;
    const Quat facingRight = AngleAxis(90.0f, kUp);
    ParticleBurst::Emit(*effect, 0.3f, 1, 0, Vec3(0.0f, 2.0f, 0.0f), facingRight, out);
    ASSERT_EQ(out.size(), 50u);
    for (const Particle& p : out) {
        // A narrow cone around the object's forward, which faces +x here.
        const Vec3 d = glm::normalize(p.position - Vec3(0.0f, 2.0f, 0.0f));
        EXPECT_GT(d.x, std::cos(glm::radians(10.5f)));
        // Colours run from start to end over each particle's own life.
        EXPECT_GT(p.color.r, 0.0f);
        EXPECT_LT(p.color.r, 1.0f);
        EXPECT_NEAR(p.color.r + p.color.b, 1.0f, 1e-4f);
        EXPECT_GE(p.size, 0.2f * 0.7f - 1e-5f);
        EXPECT_LE(p.size, 0.2f * 1.3f + 1e-5f);
    }
    // Gravity pulls them down over time.
    effect->gravity = 9.8f;
    out.clear();
    ParticleBurst::Emit(*effect, 0.5f, 1, 0, Vec3(0.0f), facingRight, out);
    for (const Particle& p : out) {
        EXPECT_LT(p.position.y, -0.8f);
    }
}

}  // namespace
