/*
 * Records the bound pipeline state on construction and binds the same objects and values back on
 * destruction, after the text drawing has changed them.
 */
#include "platform/text/pipeline_snapshot.h"

namespace txt {

// Each Held adds its own reference to the object it receives, so those objects stay alive while
// the snapshot exists.
PipelineSnapshot::PipelineSnapshot(gpu::Context* context)
    : context_(context),
      layout_(context->inputLayout()),
      vertexBuffer_(context->vertexBuffer(0)),
      topology_(context->primitiveTopology()),
      vertexShader_(context->vertexShader()),
      pixelShader_(context->pixelShader()),
      view_(context->pixelShaderResource(0)),
      sampler_(context->pixelSampler(0)),
      blend_(context->blendState()),
      sampleMask_(context->sampleMask()),
      depth_(context->depthStencilState()),
      stencilRef_(context->stencilRef()),
      rasterizer_(context->rasterizerState()),
      viewport_(context->viewport()) {
    // Stride, offset and blend factor come through out-parameters, so they are read here once the
    // members exist.
    context->vertexBuffer(0, &stride_, &offset_);
    context->blendFactor(blendFactor_);
}

PipelineSnapshot::~PipelineSnapshot() {
    gpu::Context* c = context_;
    c->setInputLayout(layout_.get());
    gpu::Buffer* buffer = vertexBuffer_.get();
    // The set calls take arrays, so a local pointer taken from the held object serves as a
    // one-element array.
    c->setVertexBuffers(0, 1, &buffer, &stride_, &offset_);
    c->setPrimitiveTopology(topology_);
    c->setVertexShader(vertexShader_.get());
    c->setPixelShader(pixelShader_.get());
    gpu::ShaderResourceView* view = view_.get();
    c->setPixelShaderResources(0, 1, &view);
    gpu::SamplerState* sampler = sampler_.get();
    c->setPixelSamplers(0, 1, &sampler);
    c->setBlendState(blend_.get(), blendFactor_, sampleMask_);
    c->setDepthStencilState(depth_.get(), stencilRef_);
    c->setRasterizerState(rasterizer_.get());
    // An unset viewport (zero size) stays unset.
    if (viewport_.width > 0 && viewport_.height > 0)
        c->setViewports(1, &viewport_);
    else
        c->setViewports(0, nullptr);
}

}  // namespace txt
