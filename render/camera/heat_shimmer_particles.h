#pragma once
// Heat-shimmer particles of the post-processing camera: one list per emitter of the parameter
// block, and the records handed to the post-effects kit (14 floats each).
#include <cstdint>
#include <vector>

#include "core/vectors.h"
#include "render/camera/post_process_params.h"

class HeatShimmerParticles {
public:
    static constexpr int32_t kRecordFloats = 14;

    struct Particle {
        vec3f position;
        float radius = 0;
        float intensity = 0;
        vec3f velocity;
        float growth = 0;
        float intensityRate = 0;
        float life = 0;
    };

    // HEAT_PARTICLE_MAX_NUMBER particles for each emitter of the block, each freshly spawned.
    explicit HeatShimmerParticles(const PostProcessParams& params);

    int32_t particleCount() const { return static_cast<int32_t>(records_.size() / kRecordFloats); }
    // Moves the particles of the active emitters by dt; true when at least one emitter moved.
    bool advance(const PostProcessParams& params, float dt);
    // Writes every particle into the records, in emitter order; returns how many were written.
    int32_t writeRecords();
    const float* records() const { return records_.data(); }

    const std::vector<std::vector<Particle>>& emitters() const { return emitters_; }

private:
    static Particle spawn(const PostProcessParams& params, const PostProcessParams::HeatEmitter& emitter);
    std::vector<std::vector<Particle>> emitters_;
    std::vector<float> records_;
};
