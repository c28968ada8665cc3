// Images to textures and back.
#include "platform/gpu/gpu_image.h"
#include "platform/gpu/internal.h"

namespace gpu {

// Fills the texture description straight from the image and passes every subresource to
// createTexture2D as initial data, in the image's own order. Both out pointers are cleared first,
// so on any failure the caller sees null in each.
Result createTextureFromImage(Device* device, const img::Image& image, Usage usage, uint32_t bindFlags,
                              Texture2D** texture, ShaderResourceView** view) {
    if (texture) *texture = nullptr;
    if (view) *view = nullptr;
    // The subresource list must hold exactly mipLevels × arraySize entries; for example, 3 mips of
    // a 6-slice cube need 18.
    if (!device || image.width == 0 || image.height == 0 || image.mipLevels == 0 || image.arraySize == 0 ||
        image.subresources.size() != size_t(image.mipLevels) * image.arraySize)
        return Result::InvalidArg;
    Texture2DDesc d;
    d.width = image.width;
    d.height = image.height;
    d.mipLevels = image.mipLevels;
    d.arraySize = image.arraySize;
    d.format = image.dxgiFormat;
    d.usage = usage;
    d.bindFlags = bindFlags | bind::ShaderResource;
    // An image flagged as a cube map becomes a cube texture only when its slice count is a
    // multiple of 6. A cube-flagged image of 4 slices becomes a plain array.
    d.miscFlags = image.cubeMap && image.arraySize % 6 == 0 ? misc::TextureCube : 0;
    std::vector<SubresourceData> data(image.subresources.size());
    for (size_t i = 0; i < data.size(); ++i) {
        data[i].data = image.subresources[i].data.empty() ? nullptr : image.subresources[i].data.data();
        data[i].rowPitch = image.subresources[i].rowPitch;
        data[i].slicePitch = static_cast<uint32_t>(image.subresources[i].data.size());
        // A subresource with empty data has no pointer to give, so the whole call fails with
        // InvalidArg before any texture is made.
        if (!data[i].data) return Result::InvalidArg;
    }
    Texture2D* t = nullptr;
    Result r = device->createTexture2D(d, data.data(), &t);
    if (failed(r)) return r;
    // The view is made before the texture is handed out. If it fails, the only reference is
    // released and both outs stay null.
    if (view) {
        r = device->createShaderResourceView(t, nullptr, view);
        if (failed(r)) {
            t->release();
            return r;
        }
    }
    // When only the view is wanted, the texture's own reference is dropped; the view keeps the
    // texture alive, because View's constructor takes a reference.
    if (texture)
        *texture = t;
    else
        t->release();
    return Result::Ok;
}

Result readTextureImage(Context* context, Texture2D* texture, bool allSubresources, img::Image& out) {
    out = img::Image{};
    if (!context || !texture) return Result::InvalidArg;
    auto* t = static_cast<TextureImpl*>(texture);
    const Texture2DDesc& d = t->desc();
    // Depth textures always come back as R32_FLOAT. Every other texture carries its format entry's
    // readBackFormat.
    out.dxgiFormat = t->depth ? format::R32_FLOAT : t->info->readBackFormat;
    out.width = d.width;
    out.height = d.height;
    out.mipLevels = allSubresources ? d.mipLevels : 1;
    out.arraySize = allSubresources ? d.arraySize : 1;
    out.cubeMap = allSubresources && (d.miscFlags & misc::TextureCube) != 0;
    // Subresources are appended slice by slice, with mips inside, matching the index mip + slice ×
    // mipLevels. For example, in a 3-mip texture, mip 1 of slice 2 is subresource 7.
    for (uint32_t slice = 0; slice < out.arraySize; ++slice) {
        for (uint32_t mip = 0; mip < out.mipLevels; ++mip) {
            img::Subresource s;
            s.width = mipExtent(d.width, mip);
            s.height = mipExtent(d.height, mip);
            Result r = context->readSubresource(texture, mip + slice * d.mipLevels, s.data, s.rowPitch);
            if (failed(r)) {
                // A failed read empties the image again, so no partial result is left behind.
                out = img::Image{};
                return r;
            }
            out.subresources.push_back(std::move(s));
        }
    }
    return Result::Ok;
}

}  // namespace gpu
