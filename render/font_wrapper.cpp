/*
 * Wraps one resolved face of a shared font collection together with its own glyph atlas and
 * renderer. The factory checks the device and collection, creates the renderer, turns the
 * parameters into a face query and builds the wrapper. DrawString lays the text out at the
 * position, filling the atlas, and hands the layout to the renderer.
 */
#include "render/font_wrapper.h"

#include "platform/text/font_collection.h"
#include "platform/text/text_layout.h"

namespace {
// A wrapper's glyphs share pages of this size (small text: one page holds hundreds of glyphs).
constexpr int kPageSize = 512;
}

FontWrapper::FontWrapper(std::shared_ptr<txt::FontCollection> collection, txt::FontFace* face,
                         std::unique_ptr<txt::TextRenderer> renderer)
    : collection_(std::move(collection)), face_(face), atlas_(kPageSize), renderer_(std::move(renderer)) {}

FontWrapper::~FontWrapper() = default;

void FontWrapper::DrawString(gpu::Context* context, const std::wstring& text, float size, float x, float y,
                             uint32_t color, unsigned flags) {
    // A wrapper whose face did not resolve, or a null context, draws nothing.
    if (!face_ || !context) return;
    txt::LayoutBox box{x, y, 0.0f, 0.0f};
    const txt::TextLayout layout = txt::layoutText(text, face_, size, box, flags, atlas_);
    renderer_->draw(context, atlas_, layout, color, flags);
}

FontWrapper* FontWrapperFactory::CreateFontWrapper(gpu::Device* device, const FontWrapperParams& params,
                                                   std::shared_ptr<txt::FontCollection> collection) {
    if (!device || !collection) return nullptr;
    auto renderer = txt::TextRenderer::create(device);
    if (!renderer) return nullptr;
    txt::FontQuery query;
    query.family = params.family;
    // A weight of 600 or more counts as bold (400 does not, 700 does), and any nonzero style
    // counts as italic.
    query.bold = params.weight >= 600;
    query.italic = params.style != 0;
    query.monospace = params.monospace;
    // The face may be null; the wrapper is still made but then draws nothing.
    txt::FontFace* face = collection->find(query);
    return new FontWrapper(std::move(collection), face, std::move(renderer));
}
