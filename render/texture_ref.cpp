/*
 * Thin wrappers over the device loaders. Only fromFile keeps a name, the path; the other two leave
 * it empty, and fromMemory passes origin to the loader alone.
 */
#include "render/texture_ref.h"

#include "render/device/vrx_texture.h"
#include "render/render_target.h"

TextureRef TextureRef::fromFile(const std::wstring& path) { return {vrxLoadTexture(path), path}; }

TextureRef TextureRef::fromMemory(const void* bytes, int32_t byteCount, const std::wstring& origin) {
    return {vrxLoadTextureFromMemory(bytes, byteCount, origin), L""};
}

TextureRef TextureRef::fromRenderTarget(const RenderTarget& target) {
    return {vrxCreateTextureFromTarget(target.color), L""};
}
