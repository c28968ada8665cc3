/*
 * Creates a single texture usable both as a render target and as a shader input, with one view of
 * each kind. If any of the three cannot be made, all are reset, so valid() is false.
 */
#include "platform/postfx/render_texture.h"

namespace pfx {

bool RenderTexture::create(gpu::Device* device, uint32_t width, uint32_t height, gpu::Format format) {
    reset();
    gpu::Texture2DDesc desc;
    desc.width = width;
    desc.height = height;
    desc.format = format;
    desc.bindFlags = gpu::bind::RenderTarget | gpu::bind::ShaderResource;
    if (gpu::failed(device->createTexture2D(desc, nullptr, texture_.put())) ||
        gpu::failed(device->createRenderTargetView(texture_.get(), nullptr, target_.put())) ||
        gpu::failed(device->createShaderResourceView(texture_.get(), nullptr, view_.put()))) {
        reset();
        return false;
    }
    // The size is recorded only after all three objects exist, so a failed create reports 0 by 0.
    width_ = width;
    height_ = height;
    return true;
}

void RenderTexture::reset() {
    view_ = {};
    target_ = {};
    texture_ = {};
    width_ = height_ = 0;
}

}  // namespace pfx
