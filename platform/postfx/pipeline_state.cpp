/*
 * Captures the part of a context's pipeline that the effect passes change and puts it back later.
 * The constructor reads the state from the context's getters into GpuRef holders and plain fields.
 * The destructor binds it all again, so a PipelineState held across the passes leaves the context
 * as it found it. Only the slot counts declared with the class are saved; higher texture, sampler
 * and constant slots are neither read nor restored. The guard cannot be copied, so one capture is
 * restored exactly once.
 */
#include "platform/postfx/pipeline_state.h"

namespace pfx {

PipelineState::PipelineState(gpu::Context* c)
    : context_(c),
      depth_(GpuRef<gpu::DepthStencilView>::share(c->depthTarget())),
      viewport_(c->viewport()),
      layout_(GpuRef<gpu::InputLayout>::share(c->inputLayout())),
      topology_(c->primitiveTopology()),
      vertexShader_(GpuRef<gpu::VertexShader>::share(c->vertexShader())),
      pixelShader_(GpuRef<gpu::PixelShader>::share(c->pixelShader())),
      blend_(GpuRef<gpu::BlendState>::share(c->blendState())),
      sampleMask_(c->sampleMask()),
      depthState_(GpuRef<gpu::DepthStencilState>::share(c->depthStencilState())),
      stencilRef_(c->stencilRef()),
      rasterizer_(GpuRef<gpu::RasterizerState>::share(c->rasterizerState())) {
    // Every render-target slot is read, not only the bound ones, so the destructor can rebuild the
    // exact binding including the gaps.
    for (uint32_t i = 0; i < targets_.size(); ++i) targets_[i] = GpuRef<gpu::RenderTargetView>::share(c->renderTarget(i));
    // Only the low kPassTextureSlots pixel-shader inputs are captured; a pass that binds a higher
    // slot leaves it changed after restoration.
    for (uint32_t i = 0; i < textures_.size(); ++i)
        textures_[i] = GpuRef<gpu::ShaderResourceView>::share(c->pixelShaderResource(i));
    for (uint32_t i = 0; i < samplers_.size(); ++i) samplers_[i] = GpuRef<gpu::SamplerState>::share(c->pixelSampler(i));
    for (uint32_t i = 0; i < constants_.size(); ++i) constants_[i] = GpuRef<gpu::Buffer>::share(c->pixelConstantBuffer(i));
    // The blend factor comes back through an out-parameter into the member array, which the
    // destructor hands back to setBlendState together with the sample mask.
    c->blendFactor(blendFactor_);
}

PipelineState::~PipelineState() {
    gpu::Context* c = context_;
    // Inputs first: a restored target must not be unbound again by a restored input.
    std::array<gpu::ShaderResourceView*, kPassTextureSlots> textures{};
    for (uint32_t i = 0; i < textures.size(); ++i) textures[i] = textures_[i].get();
    c->setPixelShaderResources(0, kPassTextureSlots, textures.data());
    std::array<gpu::RenderTargetView*, gpu::kRenderTargetSlots> targets{};
    // count ends as one past the highest non-null target. For example, targets at slots 0 and 2
    // give count 3 with slot 1 passed as null. With nothing bound, count is 0 and only the depth
    // view is set.
    uint32_t count = 0;
    for (uint32_t i = 0; i < targets.size(); ++i) {
        targets[i] = targets_[i].get();
        if (targets[i]) count = i + 1;
    }
    c->setRenderTargets(count, targets.data(), depth_.get());
    // An unset viewport (zero size) stays unset.
    if (viewport_.width > 0 && viewport_.height > 0)
        c->setViewports(1, &viewport_);
    else
        c->setViewports(0, nullptr);
    c->setInputLayout(layout_.get());
    c->setPrimitiveTopology(topology_);
    c->setVertexShader(vertexShader_.get());
    c->setPixelShader(pixelShader_.get());
    std::array<gpu::SamplerState*, kPassSamplerSlots> samplers{};
    for (uint32_t i = 0; i < samplers.size(); ++i) samplers[i] = samplers_[i].get();
    c->setPixelSamplers(0, kPassSamplerSlots, samplers.data());
    std::array<gpu::Buffer*, kPassConstantSlots> constants{};
    for (uint32_t i = 0; i < constants.size(); ++i) constants[i] = constants_[i].get();
    c->setPixelConstantBuffers(0, kPassConstantSlots, constants.data());
    // Blend factor and sample mask are restored in the same call as the blend state they belong
    // to.
    c->setBlendState(blend_.get(), blendFactor_, sampleMask_);
    c->setDepthStencilState(depthState_.get(), stencilRef_);
    c->setRasterizerState(rasterizer_.get());
}

}  // namespace pfx
