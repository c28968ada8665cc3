#pragma once
// The part of a context's pipeline that text drawing changes, taken when it is made and put back
// when it goes: input layout, vertex buffer 0, topology, both shaders, pixel shader resource and
// sampler 0, blend state with its factor and sample mask, depth-stencil state with its reference,
// rasterizer state and viewport. It holds a reference on every object it took, so whatever the
// caller releases meanwhile is still there to be bound back.
#include <cstdint>

#include "platform/gpu/gpu.h"

namespace txt {

class PipelineSnapshot {
public:
    explicit PipelineSnapshot(gpu::Context* context);
    ~PipelineSnapshot();
    PipelineSnapshot(const PipelineSnapshot&) = delete;
    PipelineSnapshot& operator=(const PipelineSnapshot&) = delete;

private:
    // One counted reference, dropped on destruction.
    template <class T>
    class Held {
    public:
        Held() = default;
        explicit Held(T* object) : object_(object) {
            if (object_) object_->addRef();
        }
        ~Held() { gpu::safeRelease(object_); }
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;
        T* get() const { return object_; }

    private:
        T* object_ = nullptr;
    };

    gpu::Context* context_;
    Held<gpu::InputLayout> layout_;
    Held<gpu::Buffer> vertexBuffer_;
    uint32_t stride_ = 0;
    uint32_t offset_ = 0;
    gpu::PrimitiveTopology topology_;
    Held<gpu::VertexShader> vertexShader_;
    Held<gpu::PixelShader> pixelShader_;
    Held<gpu::ShaderResourceView> view_;
    Held<gpu::SamplerState> sampler_;
    Held<gpu::BlendState> blend_;
    float blendFactor_[4] = {};
    uint32_t sampleMask_ = 0;
    Held<gpu::DepthStencilState> depth_;
    uint32_t stencilRef_ = 0;
    Held<gpu::RasterizerState> rasterizer_;
    gpu::Viewport viewport_;
};

}  // namespace txt
