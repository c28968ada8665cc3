/*
 * Turns decoded images and render targets into texture records that hold a shader view, a size and
 * a format, and binds those views to pixel-shader slots. A file or memory load decodes the image,
 * then upload creates the texture on the device from vrxState and reads its size and format back.
 * Records from loads own their view, and vrxFreeTexture releases it. Records from targets borrow
 * the target's view, so freeing them deletes only the record. vrxMaxTextureSize asks the device,
 * or before start-up a temporary factory and its first adapter.
 */
#include "render/device/vrx_texture.h"

#include "core/user_report.h"
#include "platform/gpu/gpu_image.h"
#include "platform/image/image.h"
#include "platform/os/print.h"
#include "platform/os/utf8.h"
#include "render/device/vrx_device.h"

namespace {

// The texture and view of a decoded image; false, with the reason, when the device cannot take it.
bool upload(const img::Image& image, gpu::Usage usage, vrxTexture& out, std::string* error = nullptr) {
    // Without a device nothing is created, and the record's fields stay as they were.
    gpu::Device* device = vrxState().device;
    if (!device) {
        if (error) *error = "no device";
        return false;
    }
    gpu::ShaderResourceView* view = nullptr;
    // The usage decides whether the texture can change later: file loads pass Default, memory
    // loads pass Immutable.
    if (gpu::failed(gpu::createTextureFromImage(device, image, usage, gpu::bind::ShaderResource, nullptr, &view))) {
        if (error) *error = "the device cannot make a texture of it (" + img::describe(image) + ")";
        return false;
    }
    // Width, height and format are read from the created texture's description rather than from
    // the decoded image.
    const gpu::Texture2DDesc& d = view->texture()->desc();
    out.view = view;
    out.width = static_cast<int32_t>(d.width);
    out.height = static_cast<int32_t>(d.height);
    out.format = static_cast<int32_t>(d.format);
    return true;
}

}  // namespace

vrxTexture* vrxLoadTexture(const std::wstring& path) {
    // The record is returned on failure too, without a name, so every result must still go through
    // vrxFreeTexture.
    auto* t = new vrxTexture;
    t->owned = 1;
    // The kind is probed from the file's content before loading, so it is set even when loading
    // fails.
    t->kind = static_cast<int32_t>(img::probeImageFile(path));
    img::Image image;
    std::string loss;
    // A partial read still succeeds and fills loss, which becomes a warning below instead of a
    // failure.
    if (!img::loadImageFile(path, image, true, nullptr, &loss) || !upload(image, gpu::Usage::Default, *t)) {
        os::print("ERROR: D3DX11CreateShaderResourceViewFromFileA failed %S\n", path.c_str());
        return t;
    }
    if (!loss.empty()) os::print("WARNING: %s\n", loss.c_str());
    // The name is set only after a successful upload.
    t->name = path;
    return t;
}

vrxTexture* vrxLoadTextureFromMemory(const void* bytes, int32_t size, const std::wstring& origin) {
    auto* t = new vrxTexture;
    t->owned = 1;
    t->kind = 4;
    img::Image image;
    std::string reason, loss;
    const std::string named = origin.empty() ? "" : os::toUtf8(origin) + ": ";
    // A negative size becomes 0 so the conversion to size_t cannot wrap into a huge length.
    if (!img::loadImageMemory(bytes, size > 0 ? static_cast<std::size_t>(size) : 0, image, true, &reason, &loss) ||
        !upload(image, gpu::Usage::Immutable, *t, &reason)) {
        // The reason comes from whichever step failed: the decoder, or upload (for example "no
        // device").
        const std::string line = "ERROR: D3DX11CreateShaderResourceViewFromMemory failed: " + named + reason + "\n";
        // An image with an origin is content the user put there: its failure is the user's to see.
        if (origin.empty()) os::print("%s", line.c_str());
        else reportToUser(line, ReportDialog::None);
        return t;
    }
    // The warning carries the origin prefix; for example, origin L"a.png" gives "WARNING: a.png: "
    // followed by the loss.
    if (!loss.empty()) os::print("WARNING: %s%s\n", named.c_str(), loss.c_str());
    return t;
}

vrxTexture* vrxCreateTextureFromTarget(vrxRenderTarget* target) {
    auto* t = new vrxTexture;
    t->kind = 4;
    t->format = 0;
    // With owned 0, vrxFreeTexture leaves the target's view alone.
    t->owned = 0;
    // A null target leaves the record without a view, so binding it unbinds the slot.
    if (target) {
        t->view = target->shaderView;
        t->width = target->width;
        t->height = target->height;
    }
    return t;
}

void vrxFreeTexture(vrxTexture* texture) {
    if (!texture) return;
    if (texture->owned) gpu::safeRelease(texture->view);
    delete texture;
}

void vrxSetTexture(int32_t slot, vrxTexture* texture) {
    // A negative slot or a missing context is ignored, which makes the unsigned cast below safe.
    if (slot < 0 || !vrxState().context) return;
    // A null texture binds a null view, which clears the slot.
    gpu::ShaderResourceView* view = texture ? texture->view : nullptr;
    vrxState().context->setPixelShaderResources(static_cast<uint32_t>(slot), 1, &view);
}

void vrxSetTextureFromTarget(int32_t slot, vrxRenderTarget* target) {
    if (slot < 0 || !vrxState().context) return;
    gpu::ShaderResourceView* view = target ? target->shaderView : nullptr;
    vrxState().context->setPixelShaderResources(static_cast<uint32_t>(slot), 1, &view);
}

int32_t vrxMaxTextureSize() {
    if (vrxState().device) return static_cast<int32_t>(vrxState().device->maxTextureSize());
    // Before start-up: what the first adapter's devices make.
    gpu::Factory* factory = nullptr;
    gpu::Adapter* adapter = nullptr;
    uint32_t side = 0;
    // If either the factory or adapter 0 cannot be had, side stays 0; both are released whatever
    // happened.
    if (gpu::succeeded(gpu::createFactory(&factory)) && gpu::succeeded(factory->enumAdapters(0, &adapter)))
        side = adapter->maxTextureSize();
    gpu::safeRelease(adapter);
    gpu::safeRelease(factory);
    return static_cast<int32_t>(side);
}
