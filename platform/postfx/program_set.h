#pragma once
// The kit's pixel programs: each pass's general program, made up front so a program that does not
// compile shows when the kit is made, and the programs with a pass's switches fixed, made the
// first time a draw asks for them.
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/gpu/gpu.h"
#include "platform/postfx/effect_shaders.h"
#include "platform/postfx/gpu_ref.h"

namespace pfx {

class ProgramSet {
public:
    // False, with an "ERROR:" line, when a general program does not compile.
    bool create(gpu::Device* device);
    void reset();

    // The pass's program for these switches (kGeneral: the general one). Falls back to the general
    // program, with one "ERROR:" line, when the fixed one cannot be made.
    gpu::PixelShader* get(Pass pass, uint32_t switches);
    // How many programs with fixed switches have been made (for tests).
    size_t fixedCount() const { return fixed_.size(); }

private:
    GpuRef<gpu::PixelShader> compile(Pass pass, uint32_t switches);

    gpu::Device* device_ = nullptr;
    std::array<GpuRef<gpu::PixelShader>, static_cast<size_t>(Pass::Count)> general_;
    // Null where the program could not be made, so it is not tried again each frame.
    std::map<std::pair<Pass, uint32_t>, GpuRef<gpu::PixelShader>> fixed_;
};

}  // namespace pfx
