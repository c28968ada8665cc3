#pragma once
// Images to textures and textures to images.
#include "platform/gpu/gpu.h"
#include "platform/image/image.h"

namespace gpu {

// A texture holding the image with exactly its mips and slices (block-compressed formats stay
// compressed; a cube map becomes a cube texture), and a shader view over all of it. Either out
// pointer may be null. Usage Immutable or Default; bindFlags at least ShaderResource.
Result createTextureFromImage(Device* device, const img::Image& image, Usage usage, uint32_t bindFlags,
                              Texture2D** texture, ShaderResourceView** view);

// Reads a texture back into an image: mip 0 of slice 0 only, or every subresource. Typeless
// formats come back under their UNORM / FLOAT number (27 -> 28, 39 -> 41, depth formats -> 41).
Result readTextureImage(Context* context, Texture2D* texture, bool allSubresources, img::Image& out);

}  // namespace gpu
