#pragma once
// Draws one full-screen pass of the kit: its program (with the switches the frame's and the pass's
// constants fix), its inputs on the low texture slots and its pass constants, into a texture of
// the kit's own or into the output.
#include <array>
#include <cstddef>

#include "platform/gpu/gpu.h"
#include "platform/postfx/effect_shaders.h"
#include "platform/postfx/pass_constants.h"
#include "platform/postfx/program_set.h"
#include "platform/postfx/render_texture.h"

namespace pfx {

using PassInputs = std::array<gpu::ShaderResourceView*, 4>;
using PassLog = std::array<uint32_t, static_cast<size_t>(Pass::Count)>;

class PassRunner {
public:
    // `frame` is what the frame's constant block holds for this apply.
    PassRunner(gpu::Context* context, gpu::Buffer* passBuffer, ProgramSet& programs, const FrameConstants& frame,
               PassLog& log)
        : context_(context), passBuffer_(passBuffer), programs_(programs), frame_(frame), log_(log) {}

    // `constants.target` is filled in here from the size drawn into.
    void draw(Pass pass, const RenderTexture& into, const PassInputs& inputs, PassConstants constants);
    void drawToOutput(Pass pass, gpu::RenderTargetView* output, uint32_t width, uint32_t height,
                      const PassInputs& inputs, PassConstants constants);

private:
    void run(Pass pass, gpu::RenderTargetView* target, uint32_t width, uint32_t height, const PassInputs& inputs,
             PassConstants& constants);

    gpu::Context* context_;
    gpu::Buffer* passBuffer_;
    ProgramSet& programs_;
    const FrameConstants& frame_;
    PassLog& log_;
};

// Sets four floats of a constant block.
template <size_t N>
void put(float (&out)[N], float a, float b = 0, float c = 0, float d = 0) {
    static_assert(N == 4);
    out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

}  // namespace pfx
