/*
 * Simulates heat-shimmer particles on the CPU. The constructor spawns a fixed number of particles
 * per emitter and sizes a flat float array to match. advance moves the particles of active
 * emitters and respawns each one whose life runs out. writeRecords copies positions, radii and
 * intensities into that array for the post-effects kit. Neither list grows after construction.
 */
#include "render/camera/heat_shimmer_particles.h"

#include <algorithm>
#include <cmath>

#include "platform/os/random.h"

namespace {

float unitRandom() { return static_cast<float>(os::rand()) / static_cast<float>(os::kRandMax); }

// Emitters the block says it has, never past its table.
int32_t emitterCount(const PostProcessParams& p) {
    return std::clamp(p.heatEmitterCount, 0, PostProcessParams::kMaxHeatEmitters);
}

}  // namespace

HeatShimmerParticles::HeatShimmerParticles(const PostProcessParams& params) {
    // A negative count is treated as zero, giving no particles and no records.
    const int32_t perEmitter = std::max(params.heatShimmer.particleMaxNumber, 0);
    const int32_t emitters = emitterCount(params);
    for (int32_t e = 0; e < emitters; ++e) {
        std::vector<Particle> particles;
        particles.reserve(static_cast<size_t>(perEmitter));
        for (int32_t i = 0; i < perEmitter; ++i) particles.push_back(spawn(params, params.heatEmitters[e]));
        emitters_.push_back(std::move(particles));
    }
    // Placeholder record. writeRecords overwrites floats 0..7 and 13, so floats 8..12 keep the
    // values set here (1, 1, 0, 0, 0).
    const float fresh[kRecordFloats] = {0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1};
    const size_t count = static_cast<size_t>(perEmitter) * static_cast<size_t>(emitters);
    records_.reserve(count * kRecordFloats);
    for (size_t i = 0; i < count; ++i) records_.insert(records_.end(), std::begin(fresh), std::end(fresh));
}

HeatShimmerParticles::Particle HeatShimmerParticles::spawn(const PostProcessParams& params,
                                                           const PostProcessParams::HeatEmitter& emitter) {
    const PostProcessParams::HeatShimmer& h = params.heatShimmer;
    const vec3f& c = emitter.centre;
    const float e0 = emitter.extents.x, e1 = emitter.extents.y, e2 = emitter.extents.z;
    Particle p;
    // Starts at half the diagonal of the extents box: extents 2, 2, 1 give sqrt(9 / 4) = 1.5.
    p.radius = std::sqrt((e0 * e0 + e1 * e1 + e2 * e2) / 4);
    p.growth = unitRandom() * h.particleRadiusVelocityMult + 0.1f;
    p.position.x = c.x + unitRandom() * e0 - e0 / 2;
    // The vertical axis spreads over e2 rather than e1, matching the swapped y and z of the
    // velocity below.
    p.position.y = c.y + unitRandom() * e2 - e2 / 2;
    p.position.z = unitRandom() * e1 - c.z - e1 / 2;
    const vec3f& v = h.particlePositionVelocity;
    p.velocity = vec3f(v.x, v.z, v.y);
    // Each particle lives at least particleMinLife. Its intensity rate scales with its starting
    // intensity but never drops below particleMinVelocity.
    p.life = std::max(unitRandom() * h.particleLifeMult, h.particleMinLife);
    p.intensity = std::max(unitRandom() * h.particleIntensityMult, h.particleMinIntensity);
    p.intensityRate = std::max(h.particleVelocityMult * p.intensity, h.particleMinVelocity);
    return p;
}

bool HeatShimmerParticles::advance(const PostProcessParams& params, float dt) {
    bool moved = false;
    // Also bounded by the lists built in the constructor, so a larger count in a later block never
    // indexes past them.
    const int32_t emitters = std::min(emitterCount(params), static_cast<int32_t>(emitters_.size()));
    for (int32_t e = 0; e < emitters; ++e) {
        if (!params.heatEmitters[e].active) continue;
        // Set for any active emitter, even one with no particles.
        moved = true;
        for (Particle& p : emitters_[static_cast<size_t>(e)]) {
            p.position += p.velocity * dt;
            p.radius += p.growth * dt;
            p.intensity += p.intensityRate * dt;
            p.life -= dt;
            // Respawned in place, so each emitter keeps its particle count.
            if (p.life <= 0) p = spawn(params, params.heatEmitters[e]);
        }
    }
    return moved;
}

int32_t HeatShimmerParticles::writeRecords() {
    int32_t written = 0;
    const int32_t capacity = particleCount();
    for (const auto& particles : emitters_)
        for (const Particle& p : particles) {
            // Caps writes at the record count fixed in the constructor.
            if (written == capacity) return written;
            // Record i starts at float 14 x i; the third particle, for example, fills floats 28 ..
            // 41.
            float* r = &records_[static_cast<size_t>(written) * kRecordFloats];
            r[0] = p.position.x, r[1] = p.position.y, r[2] = p.position.z, r[3] = p.radius;
            for (int i = 4; i < 8; ++i) r[i] = p.intensity;
            r[13] = 1.0f;
            ++written;
        }
    return written;
}
