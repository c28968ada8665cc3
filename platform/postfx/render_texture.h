#pragma once
// A texture the passes draw into and read from: one mip, a render-target and a shader view.
#include <cstdint>

#include "platform/gpu/gpu.h"
#include "platform/postfx/gpu_ref.h"

namespace pfx {

class RenderTexture {
public:
    RenderTexture() = default;
    // Empty (and false) when the device cannot make it.
    bool create(gpu::Device* device, uint32_t width, uint32_t height, gpu::Format format);
    void reset();

    bool valid() const { return static_cast<bool>(target_); }
    gpu::Texture2D* texture() const { return texture_.get(); }
    gpu::RenderTargetView* target() const { return target_.get(); }
    gpu::ShaderResourceView* view() const { return view_.get(); }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    GpuRef<gpu::Texture2D> texture_;
    GpuRef<gpu::RenderTargetView> target_;
    GpuRef<gpu::ShaderResourceView> view_;
    uint32_t width_ = 0, height_ = 0;
};

}  // namespace pfx
