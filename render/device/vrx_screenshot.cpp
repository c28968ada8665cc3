#include "render/device/vrx_screenshot.h"

#include "platform/gpu/gpu_image.h"
#include "platform/image/image.h"
#include "platform/os/print.h"
#include "render/device/vrx_device.h"

void vrxSaveScreenshot(const std::wstring& path, int32_t type) {
    vrxDeviceState& s = vrxState();
    if (!s.swapChain || !s.device) return;
    gpu::Texture2D* buffer = nullptr;
    if (gpu::failed(s.swapChain->getBuffer(0, &buffer))) return;
    // The size of the buffer itself: the back-buffer record carries none.
    const gpu::Texture2DDesc& source = buffer->desc();
    gpu::Texture2DDesc d;
    d.width = source.width;
    d.height = source.height;
    d.mipLevels = 1;
    d.arraySize = 1;
    d.format = gpu::format::R8G8B8A8_UNORM;
    d.sampleDesc = gpu::SampleDesc{1, 0};
    d.usage = gpu::Usage::Default;
    d.bindFlags = gpu::bind::ShaderResource;
    gpu::Texture2D* copy = nullptr;
    if (gpu::failed(s.device->createTexture2D(d, nullptr, &copy))) {
        os::print("failed CreateTexture2D\n");
        buffer->release();
        return;
    }
    // A multisampled buffer is resolved; a single-sampled one is copied as it is.
    if (source.sampleDesc.count > 1)
        s.context->resolveSubresource(copy, 0, buffer, 0, gpu::format::R8G8B8A8_UNORM);
    else
        s.context->copySubresourceRegion(copy, 0, buffer, 0);
    img::SaveFormat format;
    switch (type) {
        case 1: format = img::SaveFormat::PNG; break;
        case 2: format = img::SaveFormat::BMP; break;
        case 3: format = img::SaveFormat::DDS; break;
        default: format = img::SaveFormat::JPEG; break;
    }
    img::Image image;
    std::string error;
    if (gpu::failed(gpu::readTextureImage(s.context, copy, false, image)) ||
        !img::saveImageFile(path, format, image, &error))
        os::print("ERROR: vrxSaveScreenshot could not save %S (%s)\n", path.c_str(),
                  error.empty() ? "read-back failed" : error.c_str());
    copy->release();
    buffer->release();
}
