#pragma once
// The part of a context's pipeline that the effect passes change, taken when it is made and put
// back when it goes: targets, viewport, input layout, topology, shaders, pixel-shader resources,
// samplers and constant buffers of the low slots, blend, depth and rasterizer states.
#include <array>
#include <cstdint>

#include "platform/gpu/gpu.h"
#include "platform/postfx/gpu_ref.h"

namespace pfx {

// Slots the passes use; the guard restores exactly these.
constexpr uint32_t kPassTextureSlots = 4;
constexpr uint32_t kPassSamplerSlots = 2;
constexpr uint32_t kPassConstantSlots = 2;

class PipelineState {
public:
    explicit PipelineState(gpu::Context* context);
    ~PipelineState();
    PipelineState(const PipelineState&) = delete;
    PipelineState& operator=(const PipelineState&) = delete;

private:
    gpu::Context* context_;
    std::array<GpuRef<gpu::RenderTargetView>, gpu::kRenderTargetSlots> targets_;
    GpuRef<gpu::DepthStencilView> depth_;
    gpu::Viewport viewport_;
    GpuRef<gpu::InputLayout> layout_;
    gpu::PrimitiveTopology topology_;
    GpuRef<gpu::VertexShader> vertexShader_;
    GpuRef<gpu::PixelShader> pixelShader_;
    std::array<GpuRef<gpu::ShaderResourceView>, kPassTextureSlots> textures_;
    std::array<GpuRef<gpu::SamplerState>, kPassSamplerSlots> samplers_;
    std::array<GpuRef<gpu::Buffer>, kPassConstantSlots> constants_;
    GpuRef<gpu::BlendState> blend_;
    float blendFactor_[4] = {};
    uint32_t sampleMask_ = 0;
    GpuRef<gpu::DepthStencilState> depthState_;
    uint32_t stencilRef_ = 0;
    GpuRef<gpu::RasterizerState> rasterizer_;
};

}  // namespace pfx
