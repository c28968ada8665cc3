// The heat-shimmer particles: spawning from an emitter, advancing and the records for the kit.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/os/random.h"
#include "render/camera/heat_shimmer_particles.h"

namespace {

// Checks HeatShimmerParticles against a fixture whose random hook gives every draw the same u,
// just over one half, and whose parameters give one active emitter of two particles. The particles
// are built from the params, advance() moves them and respawns spent ones, and writeRecords()
// fills the float records that records() exposes. emitters()[e][i] reaches particle i of emitter
// e. Because every draw is equal, a respawned particle lands exactly where the first one did, and
// the advance test relies on that. TearDown restores the random source so later tests draw
// normally.
class HeatShimmer : public ::testing::Test {
protected:
    void SetUp() override {
        // Every u is 0.5.
        os::setRandHook([] { return os::kRandMax / 2 + 1; });
        params.heatShimmer.particleMaxNumber = 2;
        params.heatShimmer.particleRadiusVelocityMult = 0.2f;
        params.heatShimmer.particleLifeMult = 1;
        params.heatShimmer.particleMinLife = 0.1f;
        params.heatShimmer.particleIntensityMult = 1;
        params.heatShimmer.particleMinIntensity = 0.1f;
        params.heatShimmer.particleVelocityMult = 2;
        params.heatShimmer.particleMinVelocity = 0.1f;
        params.heatShimmer.particlePositionVelocity = vec3f(1, 2, 3);
        params.heatEmitterCount = 1;
        // The leading 1 is the active flag that the advance test later clears; the spawn test
        // reads the centre (10, 20, 30) and extent (2, 4, 6).
        params.heatEmitters[0] = {1, vec3f(10, 20, 30), vec3f(2, 4, 6)};
    }
    void TearDown() override { os::resetRandom(); }
    PostProcessParams params;
};

TEST_F(HeatShimmer, NoEmitterNoParticles) {
    params.heatEmitterCount = 0;
    HeatShimmerParticles particles(params);
    EXPECT_EQ(particles.particleCount(), 0);
    EXPECT_FALSE(particles.advance(params, 0.1f));
    EXPECT_EQ(particles.writeRecords(), 0);
}

TEST_F(HeatShimmer, SpawnsFromTheEmitter) {
    HeatShimmerParticles particles(params);
    ASSERT_EQ(particles.particleCount(), 2);
    const float u = float(os::kRandMax / 2 + 1) / float(os::kRandMax);
    const HeatShimmerParticles::Particle& p = particles.emitters()[0][0];
    // The radius is half the extent's length: sqrt(4 + 16 + 36) / 2 = sqrt(14), about 3.74.
    EXPECT_FLOAT_EQ(p.radius, std::sqrt((4 + 16 + 36) / 4.0f));
    EXPECT_FLOAT_EQ(p.growth, u * 0.2f + 0.1f);
    // Each coordinate is the centre plus (u - 0.5) times an extent component: x = 10 + (u - 0.5) *
    // 2, close to 10.
    EXPECT_FLOAT_EQ(p.position.x, 10 + u * 2 - 1);
    EXPECT_FLOAT_EQ(p.position.y, 20 + u * 6 - 3);
    // y takes the third extent component, 6, and z the second, 4, around a negated centre z, so
    // the particle sits near (10, 20, -30).
    EXPECT_FLOAT_EQ(p.position.z, u * 4 - 30 - 2);
    EXPECT_FLOAT_EQ(p.velocity.y, 3) << "second and third components exchanged";
    EXPECT_FLOAT_EQ(p.velocity.z, 2);
    EXPECT_FLOAT_EQ(p.life, u);
    EXPECT_FLOAT_EQ(p.intensity, u);
    EXPECT_FLOAT_EQ(p.intensityRate, 2 * u);
}

TEST_F(HeatShimmer, AdvancesActiveEmittersAndRespawnsSpentParticles) {
    HeatShimmerParticles particles(params);
    const HeatShimmerParticles::Particle before = particles.emitters()[0][0];
    ASSERT_TRUE(particles.advance(params, 0.1f));
    const HeatShimmerParticles::Particle& p = particles.emitters()[0][0];
    // Velocity x is 1, so a 0.1 step moves x by 0.1 and spends 0.1 of life.
    EXPECT_FLOAT_EQ(p.position.x, before.position.x + 0.1f);
    EXPECT_FLOAT_EQ(p.life, before.life - 0.1f);
    // Life is about 0.4 after the first step, so a step of 1 spends it, and the fixed draw puts
    // the new particle back at the first position.
    ASSERT_TRUE(particles.advance(params, 1.0f));
    EXPECT_FLOAT_EQ(particles.emitters()[0][0].position.x, before.position.x) << "spent and spawned anew";
    params.heatEmitters[0].active = 0;
    EXPECT_FALSE(particles.advance(params, 0.1f));
}

TEST_F(HeatShimmer, RecordsKeepTheFloatsBetween) {
    HeatShimmerParticles particles(params);
    // Slots 8 and 13 of the first record already hold 1 before any write, and writeRecords()
    // returns the two particles it wrote.
    EXPECT_EQ(particles.records()[8], 1);
    EXPECT_EQ(particles.records()[13], 1);
    ASSERT_EQ(particles.writeRecords(), 2);
    const float* r = particles.records();
    const HeatShimmerParticles::Particle& p = particles.emitters()[0][0];
    // Position fills 0 to 2, radius 3, intensity 4 to 7, then 1, 1, 0, 0, 0, 1 fill 8 to 13.
    EXPECT_FLOAT_EQ(r[0], p.position.x);
    EXPECT_FLOAT_EQ(r[3], p.radius);
    for (int i = 4; i < 8; ++i) EXPECT_FLOAT_EQ(r[i], p.intensity);
    for (int i = 8; i < 13; ++i) EXPECT_FLOAT_EQ(r[i], i < 10 ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(r[13], 1);
}

TEST_F(HeatShimmer, AnEmitterCountPastTheTableIsBounded) {
    params.heatEmitterCount = 1000;
    HeatShimmerParticles particles(params);
    // The count is capped at kMaxHeatEmitters emitters, each spawning particleMaxNumber = 2
    // particles.
    EXPECT_EQ(particles.particleCount(), 2 * PostProcessParams::kMaxHeatEmitters);
}

}  // namespace
