/*
 * Draws one full-screen pass into a render texture or straight into the output. Both public calls
 * go through run, which writes the target's size into the pass constants and uploads them. It then
 * binds the target, the viewport, the program picked for the pass and its inputs, draws, and
 * counts the pass.
 */
#include "platform/postfx/pass_runner.h"

#include "platform/postfx/pipeline_state.h"

namespace pfx {

void PassRunner::draw(Pass pass, const RenderTexture& into, const PassInputs& inputs, PassConstants constants) {
    run(pass, into.target(), into.width(), into.height(), inputs, constants);
}

void PassRunner::drawToOutput(Pass pass, gpu::RenderTargetView* output, uint32_t width, uint32_t height,
                              const PassInputs& inputs, PassConstants constants) {
    run(pass, output, width, height, inputs, constants);
}

void PassRunner::run(Pass pass, gpu::RenderTargetView* target, uint32_t width, uint32_t height,
                     const PassInputs& inputs, PassConstants& p) {
    put(p.target, 1.0f / float(width), 1.0f / float(height), float(width), float(height));
    context_->updateSubresource(passBuffer_, 0, &p, 0, 0);
    // Unbind the inputs first: the target may have been an input of the pass before.
    const PassInputs none{};
    context_->setPixelShaderResources(0, kPassTextureSlots, none.data());
    context_->setRenderTargets(1, &target, nullptr);
    const gpu::Viewport viewport{0, 0, float(width), float(height), 0, 1};
    context_->setViewports(1, &viewport);
    // The program variant is chosen on each draw from frame_ and these constants, so changing a
    // constant can switch the draw to a different built program.
    context_->setPixelShader(programs_.get(pass, switchesFor(pass, frame_, p)));
    context_->setPixelShaderResources(0, kPassTextureSlots, inputs.data());
    // Three vertices make the pass's single full-screen triangle.
    context_->draw(3, 0);
    ++log_[static_cast<size_t>(pass)];
}

}  // namespace pfx
