#pragma once
// The text kit over the gpu layer: a factory that makes font wrappers, and the wrapper, which is
// one face of the private collection (family, weight, style) with its glyph atlas and renderer.
// Both are reference-counted; the font cache and the device state hold them.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/gpu/gpu.h"
#include "platform/text/glyph_atlas.h"
#include "platform/text/text_renderer.h"
#include "render/font_com.h"

namespace txt {
class FontCollection;
class FontFace;
}

struct FontWrapperParams {
    std::wstring family;
    int weight = 400;   // 700 bold
    int style = 0;      // 2 italic
    int stretch = 5;    // normal
    std::wstring locale;
    bool monospace = false;  // which kind of face stands in for a family that is not there
};

class FontWrapper : public fontcom::RefCounted<FontWrapper> {
public:

    // Draws at (x, y) on the bound target (flags: the layout's alignment bits and kRestoreState).
    void DrawString(gpu::Context* context, const std::wstring& text, float size, float x, float y, uint32_t color,
                    unsigned flags);
    // The face the family resolved to; null for an empty collection (then nothing draws).
    txt::FontFace* face() const { return face_; }
    const txt::TextRenderer& renderer() const { return *renderer_; }

private:
    friend class FontWrapperFactory;
    friend RefCounted;
    FontWrapper(std::shared_ptr<txt::FontCollection> collection, txt::FontFace* face,
                std::unique_ptr<txt::TextRenderer> renderer);
    ~FontWrapper();

    std::shared_ptr<txt::FontCollection> collection_;  // keeps the face alive
    txt::FontFace* face_;
    txt::GlyphAtlas atlas_;
    std::unique_ptr<txt::TextRenderer> renderer_;
};

class FontWrapperFactory : public fontcom::RefCounted<FontWrapperFactory> {
public:
    static FontWrapperFactory* create() { return new FontWrapperFactory(); }

    // Null when the device cannot make the renderer or there is no collection.
    FontWrapper* CreateFontWrapper(gpu::Device* device, const FontWrapperParams& params,
                                   std::shared_ptr<txt::FontCollection> collection);

private:
    friend RefCounted;
    FontWrapperFactory() = default;
    ~FontWrapperFactory() = default;
};
