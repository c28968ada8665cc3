#include "render/device/vrx_screenshot.h"

#include "platform/gpu/gpu_image.h"
#include "platform/image/image.h"
#include "platform/os/print.h"
#include "render/device/vrx_device.h"

namespace {

// Why a read-back stopped: a missing buffer or copy has been reported (or is silent), a failed
// read is left to the caller.
enum class ReadBack { Ok, NoBuffer, NoCopy, ReadFailed };

ReadBack readBackBuffer(img::Image& out) {
    vrxDeviceState& s = vrxState();
    if (!s.swapChain || !s.device) return ReadBack::NoBuffer;
    gpu::Texture2D* buffer = nullptr;
    if (gpu::failed(s.swapChain->getBuffer(0, &buffer))) return ReadBack::NoBuffer;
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
        return ReadBack::NoCopy;
    }
    // A multisampled buffer is resolved; a single-sampled one is copied as it is.
    if (source.sampleDesc.count > 1)
        s.context->resolveSubresource(copy, 0, buffer, 0, gpu::format::R8G8B8A8_UNORM);
    else
        s.context->copySubresourceRegion(copy, 0, buffer, 0);
    const bool read = !gpu::failed(gpu::readTextureImage(s.context, copy, false, out));
    copy->release();
    buffer->release();
    return read ? ReadBack::Ok : ReadBack::ReadFailed;
}

}  // namespace

bool vrxReadBackBuffer(img::Image& out) { return readBackBuffer(out) == ReadBack::Ok; }

bool vrxSaveScreenshot(const std::wstring& path, int32_t type) {
    img::SaveFormat format;
    switch (type) {
        case 1: format = img::SaveFormat::PNG; break;
        case 2: format = img::SaveFormat::BMP; break;
        case 3: format = img::SaveFormat::DDS; break;
        default: format = img::SaveFormat::JPEG; break;
    }
    img::Image image;
    std::string error;
    const ReadBack read = readBackBuffer(image);
    if (read == ReadBack::NoBuffer || read == ReadBack::NoCopy) return false;
    if (read == ReadBack::ReadFailed || !img::saveImageFile(path, format, image, &error)) {
        os::print("ERROR: vrxSaveScreenshot could not save %S (%s)\n", path.c_str(),
                  error.empty() ? "read-back failed" : error.c_str());
        return false;
    }
    return true;
}
