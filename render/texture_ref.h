#pragma once
// A texture and its name, passed by value; a reference never owns its texture.
#include <cstdint>
#include <string>

struct vrxTexture;
class RenderTarget;

struct TextureRef {
    TextureRef() = default;
    TextureRef(vrxTexture* texture, const std::wstring& name) : texture(texture), name(name) {}
    // Loads the file (the caller owns the texture).
    static TextureRef fromFile(const std::wstring& path);
    // `origin` names the image and what asked for it in the line of a failure.
    static TextureRef fromMemory(const void* bytes, int32_t byteCount, const std::wstring& origin = L"");
    // A new record over the target's colour view: the caller frees the record with vrxFreeTexture,
    // the view stays the target's.
    static TextureRef fromRenderTarget(const RenderTarget& target);

    vrxTexture* texture = nullptr;   // null: no texture
    std::wstring name;
};
